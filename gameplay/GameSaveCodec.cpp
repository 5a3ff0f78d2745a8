/*
 * Turns a game in progress into plain records, the records into text, and back again. Saving runs
 * from live elements and CommonGame's static values through the capture and encode functions to
 * CommonStorage; loading runs the other way through the decoders, and a record reaches live state
 * only after isSound has accepted it. Two tables pair each key with a record member, and both
 * directions walk the same tables, so writer and reader cannot drift apart. The codec holds no
 * state of its own, and its results depend on CommonGame and the store at the moment of the call.
 */
#include "gameplay/GameSaveCodec.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>

#include "engine/Log.h"
#include "engine/Node.h"
#include "engine/Sprite.h"
#include "game/CommonGame.h"
#include "game/CommonStorage.h"
#include "game/GameElement.h"
#include "game/GameWeapon.h"

namespace {

// Nothing is escaped: the values are numbers and the keys fixed names, so neither separator can
// turn up inside a field. A changed separator makes texts already in the store unreadable.
constexpr std::string_view kFieldEnd = "####";
constexpr std::string_view kRecordEnd = "|====|";
constexpr char kKeyValue = ':';

// --- game values keys, in the order they are written ---
constexpr const char* kKeyScore = "cur_score";
constexpr const char* kKeyLife = "cur_life_point";
constexpr const char* kKeyLevel = "cur_level";
constexpr const char* kKeyDestroyLevel = "cur_destroy_level";
constexpr const char* kKeyWeaponType = "cur_weapon_type";
constexpr const char* kKeyBonusPoint = "cur_bonus_point";
constexpr const char* kKeyBonusAttack = "cur_bonus_point_attack";
constexpr const char* kKeyBonusRange = "cur_bonus_point_range";
constexpr const char* kKeyBonusSpeed = "cur_bonus_point_speed";
constexpr const char* kKeyBonusMaxLife = "cur_bonus_point_max_life";
constexpr const char* kKeyBankedScore = "cur_banked_score";

// Ties a key to the integer it fills, so encodeOthers and decodeOthers need no code per field.
struct GameField {
    const char* key;
    std::int32_t SavedGame::*member;
};
// The position of an entry is both its place in the text and its bit in the decoder's `found`
// mask. The banked score stays out of the table because every entry here is required on reading,
// while that field may be absent.
constexpr GameField kGameFields[] = {
    {kKeyScore, &SavedGame::score},
    {kKeyLife, &SavedGame::lifePoint},
    {kKeyLevel, &SavedGame::level},
    {kKeyDestroyLevel, &SavedGame::destroyLevel},
    {kKeyWeaponType, &SavedGame::weaponType},
    {kKeyBonusPoint, &SavedGame::bonusPoint},
    {kKeyBonusAttack, &SavedGame::bonusAttack},
    {kKeyBonusRange, &SavedGame::bonusRange},
    {kKeyBonusSpeed, &SavedGame::bonusSpeed},
    {kKeyBonusMaxLife, &SavedGame::bonusMaxLife},
};
constexpr int kGameFieldCount = sizeof(kGameFields) / sizeof(kGameFields[0]);

// --- element record keys, in the order they are written ---
enum class Kind { kInt, kFloat, kBool };
// One row of the element table. Just the member pointer that `kind` names is set and the other two
// are null, so code must switch on `kind` before it uses one; going through a null member pointer
// is undefined.
struct ElementField {
    const char* key;
    Kind kind;
    std::int32_t SavedElement::*intMember;
    float SavedElement::*floatMember;
    bool SavedElement::*boolMember;
};
// This helper and the two after it keep `kind` and the filled pointer in step, which a row written
// out by hand could get wrong.
constexpr ElementField intField(const char* key, std::int32_t SavedElement::*m) {
    return {key, Kind::kInt, m, nullptr, nullptr};
}
constexpr ElementField floatField(const char* key, float SavedElement::*m) {
    return {key, Kind::kFloat, nullptr, m, nullptr};
}
constexpr ElementField boolField(const char* key, bool SavedElement::*m) {
    return {key, Kind::kBool, nullptr, nullptr, m};
}
// The last row is the one encodeElement closes with the record separator. Each row owns one bit of
// a 32-bit mask, so the table must stay below 32 rows. A new row is required at once: element
// records saved without its key are dropped on loading.
constexpr ElementField kElementFields[] = {
    intField("element_color_type", &SavedElement::colorType),
    intField("element_type", &SavedElement::elementType),
    intField("element_life_max", &SavedElement::lifeMax),
    intField("element_life", &SavedElement::life),
    intField("element_moving_status", &SavedElement::movingStatus),
    floatField("element_speed_step1", &SavedElement::speedStep1),
    floatField("element_speed_step2", &SavedElement::speedStep2),
    floatField("element_speed_around", &SavedElement::speedAround),
    intField("element_shape_type", &SavedElement::shapeType),
    intField("element_poison_total_trigger", &SavedElement::poisonTotalTrigger),
    boolField("element_is_poison", &SavedElement::isPoison),
    boolField("element_is_veteran", &SavedElement::isVeteran),
    boolField("element_is_boss", &SavedElement::isBoss),
    boolField("element_is_element_attack", &SavedElement::isElementAttack),
    floatField("element_pos_x", &SavedElement::x),
    floatField("element_pos_y", &SavedElement::y),
};
constexpr int kElementFieldCount = sizeof(kElementFields) / sizeof(kElementFields[0]);

// These five are the upper ends of ranges that start at 1. If the game gains a colour, class,
// stage, shape or longer poison without a change here, elements that use it are saved but dropped
// on loading.
constexpr std::int32_t kColorTypes = 6;
constexpr std::int32_t kStrengthClasses = 5;
constexpr std::int32_t kStages = 7;
constexpr std::int32_t kShapeTypes = 20;
constexpr std::int32_t kPoisonTicks = 5;
constexpr std::int32_t kLifePerMaxLifePoint = 25;

// Calls `piece` for every piece between separators; the remainder after the last separator
// is given too, flagged as the last. One pass, no copies.
template <typename F>
void forEachPiece(std::string_view text, std::string_view separator, F&& piece) {
    // N separators give N + 1 calls: "a####b####" yields "a", "b" and an empty last piece. The
    // separator must not be empty, because `from` would then never advance. The pieces are views
    // into `text`, so it must outlive whatever keeps them.
    std::size_t from = 0;
    for (std::size_t at; (at = text.find(separator, from)) != std::string_view::npos;
         from = at + separator.size()) {
        piece(text.substr(from, at - from), false);
    }
    piece(text.substr(from), true);
}

// "key:value" split at its first ":"; false when there is none.
bool splitField(std::string_view field, std::string_view& key, std::string_view& value) {
    const std::size_t colon = field.find(kKeyValue);
    if (colon == std::string_view::npos) return false;
    key = field.substr(0, colon);
    // The value may be empty, as in "cur_level:". parseInt and parseFloat then refuse it for lack
    // of a digit, while parseBool reads it as true.
    value = field.substr(colon + 1);
    // A ":" inside the value ends it, as splitting the field by ":" would.
    const std::size_t next = value.find(kKeyValue);
    if (next != std::string_view::npos) value = value.substr(0, next);
    return true;
}

void appendInt(std::string& out, const char* key, std::int32_t value, std::string_view end) {
    out += key;
    out += kKeyValue;
    out += std::to_string(value);
    out += end;
}

// Goes through formatFloat because the standard printf-style conversion takes its decimal sign
// from the C locale, and parseFloat understands only a point.
void appendFloat(std::string& out, const char* key, float value, std::string_view end) {
    out += key;
    out += kKeyValue;
    out += GameSaveCodec::formatFloat(value);
    out += end;
}

// A float to int truncated toward zero, held at the int range (NaN reads 0).
std::int32_t truncateToInt(float value) {
    // NaN is the one value that differs from itself. It and the two range ends are caught first
    // because casting such a float to an integer is undefined. Within range 12.9 gives 12 and -0.5
    // gives 0.
    if (!(value == value)) return 0;
    // This is 2^31, the first float above the largest int, which a float cannot hold exactly;
    // comparing with the int maximum would round up to this same number.
    if (value >= 2147483648.0f) return std::numeric_limits<std::int32_t>::max();
    if (value <= -2147483648.0f) return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(value);
}

bool inRange(std::int32_t value, std::int32_t low, std::int32_t high) {
    return value >= low && value <= high;
}

// A default SavedElement fails here, since its zeros lie below the lower ends. A NaN speed or
// coordinate fails too, as comparisons with NaN are false; that is why the tests ask for what is
// good and not for what is bad.
bool isSound(const SavedElement& e) {
    // The smallest speed six decimals write as more than 0: a slower one would be saved again
    // as 0.000000 and the element refused at the next restore.
    const auto speedOk = [](float speed) { return speed >= 0.000001f; };
    const auto coordinateOk = [](float v) { return std::fabs(v) <= GameSaveCodec::kMaxCoordinate; };
    return inRange(e.colorType, 1, kColorTypes) && inRange(e.elementType, 1, kStrengthClasses) &&
           inRange(e.movingStatus, 1, kStages) && inRange(e.shapeType, 1, kShapeTypes) &&
           e.lifeMax >= 1 && inRange(e.life, 1, e.lifeMax) &&
           inRange(e.poisonTotalTrigger, 1, kPoisonTicks) && speedOk(e.speedStep1) &&
           speedOk(e.speedStep2) && speedOk(e.speedAround) && coordinateOk(e.x) &&
           coordinateOk(e.y);
}

// The level is checked early because the limits for elements to spawn and for bonus points are
// worked out from it.
bool isSound(const SavedGame& g) {
    if (!inRange(g.weaponType, 1, GameWeapon::kTypeCount)) return false;
    if (!inRange(g.level, 1, GameSaveCodec::kMaxLevel)) return false;
    if (g.score < 0) return false;
    // Level 3 allows 3 × 4 + 15 = 27 elements left to spawn.
    const std::int64_t perLevel = std::int64_t{g.level} * 4 + 15;
    if (g.destroyLevel < 0 || g.destroyLevel > perLevel) return false;
    // A game gets one point per level above 1 (at the start or on a level-up).
    const std::int32_t counts[] = {g.bonusPoint, g.bonusAttack, g.bonusRange, g.bonusSpeed,
                                   g.bonusMaxLife};
    // Summed in 64 bits, because five counts near the int maximum would overflow 32 bits and could
    // wrap to a total that passes.
    std::int64_t total = 0;
    for (std::int32_t count : counts) {
        if (count < 0) return false;
        total += count;
    }
    // At level 4, one unspent point and two spent on attack make 3, which is accepted; the same
    // counts at level 3 are refused, since 3 exceeds 2.
    if (total > std::int64_t{g.level} - 1) return false;
    // Four points spent on maximum life raise the limit to 1000 + 4 × 25 = 1100. The count is
    // known not to be negative by now, so it cannot lower the limit.
    const std::int64_t lifeCeiling =
        GameSaveCodec::kLifeCeiling + std::int64_t{kLifePerMaxLifePoint} * g.bonusMaxLife;
    return g.lifePoint <= lifeCeiling;
}

}  // namespace

// --- value text ---

std::string GameSaveCodec::formatFloat(float value) {
    // NaN and infinity leave first, as neither can be cast to an integer below. Their words hold
    // no digits, so parseFloat refuses them and a record containing one is dropped on loading.
    if (std::isnan(value)) return std::signbit(value) ? "-nan" : "nan";
    if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
    // The sign is set aside because the whole part of -0.5 is 0 and would lose it. signbit also
    // keeps negative zero, which comes out as "-0.000000".
    const bool negative = std::signbit(value);
    const double magnitude = std::fabs(static_cast<double>(value));
    std::string digits;
    if (magnitude < 1e12) {
        // A float has 24 significant bits, so magnitude × 10^6 is exact in a double, and
        // rounding it to the nearest (halves to even) is what printf does with the exact value.
        const auto scaled = static_cast<std::int64_t>(std::nearbyint(magnitude * 1e6));
        // The remainder loses its leading zeros and is padded back to six digits: 0.05 scales to
        // 50000, which becomes "0" + "." + "0" + "50000". Below 10^12 the scaled value stays under
        // 10^18 and fits in 64 bits.
        std::string fraction = std::to_string(scaled % 1000000);
        digits = std::to_string(scaled / 1000000) + "." + std::string(6 - fraction.size(), '0') +
                 fraction;
    } else {
        // Whole numbers this large: their exact digits, which "%.0f" writes without any point.
        char buffer[64];
        // The largest float has 39 digits before the point, so 64 characters are enough.
        std::snprintf(buffer, sizeof buffer, "%.0f", magnitude);
        digits = std::string(buffer) + ".000000";
    }
    return negative ? "-" + digits : digits;
}

// Writes `out` only on success, so a failed parse leaves the caller's value as it was.
bool GameSaveCodec::parseInt(std::string_view text, std::int32_t& out) {
    std::size_t at = 0;
    bool negative = false;
    if (at < text.size() && (text[at] == '-' || text[at] == '+')) negative = text[at++] == '-';
    std::int64_t value = 0;
    const std::size_t firstDigit = at;
    for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at) {
        value = value * 10 + (text[at] - '0');
        // Stopping here keeps long digit runs from overflowing the 64-bit sum. The limit is one
        // above the int maximum so that "-2147483648" gets through; "2147483648" without a sign
        // also passes here and is refused by the range check at the end.
        if (value > std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1) return false;
    }
    if (at == firstDigit) return false;
    if (negative) value = -value;
    if (value < std::numeric_limits<std::int32_t>::min() ||
        value > std::numeric_limits<std::int32_t>::max()) {
        return false;
    }
    out = static_cast<std::int32_t>(value);
    return true;
}

// Collects the digits on each side of the point as integers and joins them at the end, with no
// call that depends on the locale. ".5" and "5." both parse, an exponent is not understood and
// ends the number, and `out` is untouched on failure.
bool GameSaveCodec::parseFloat(std::string_view text, float& out) {
    constexpr int kMaxWholeDigits = 15;     // below 10^15
    constexpr int kMaxFractionDigits = 18;  // the rest cannot change a float
    std::size_t at = 0;
    bool negative = false;
    if (at < text.size() && (text[at] == '-' || text[at] == '+')) negative = text[at++] == '-';
    std::int64_t whole = 0;
    int wholeDigits = 0;
    bool anyDigit = false;
    for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at) {
        anyDigit = true;
        if (whole == 0 && text[at] == '0') continue;  // leading zeros count for nothing
        // Counts from the first non-zero digit, so padding such as "0007.5" costs nothing. Fifteen
        // digits also keep `whole` within 64 bits and are exact in a double.
        if (++wholeDigits > kMaxWholeDigits) return false;
        whole = whole * 10 + (text[at] - '0');
    }
    std::int64_t fraction = 0;
    std::int64_t scale = 1;
    if (at < text.size() && text[at] == '.') {
        int fractionDigits = 0;
        for (++at; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at) {
            anyDigit = true;
            // Further digits are stepped over and not refused. Eighteen is also as far as
            // `fraction` and `scale` can go, since 10^18 fits in a signed 64-bit integer and 10^19
            // does not.
            if (fractionDigits++ >= kMaxFractionDigits) continue;
            fraction = fraction * 10 + (text[at] - '0');
            scale *= 10;
        }
    }
    if (!anyDigit) return false;
    // `scale` is 10 to the number of fraction digits read, so zeros after the point count:
    // "12.050" gives 12 + 50 / 1000 = 12.05. Without a fraction this adds 0 / 1.
    const double value =
        static_cast<double>(whole) + static_cast<double>(fraction) / static_cast<double>(scale);
    out = static_cast<float>(negative ? -value : value);
    return true;
}

// --- element records ---

SavedElement GameSaveCodec::captureElement(const GameElement& element) {
    SavedElement r;
    r.colorType = element.getElementColorType();
    r.elementType = element.getElementType();
    // The record holds whole numbers for life, so a maximum of 12.9 is saved as 12 and restored as
    // 12.
    r.lifeMax = truncateToInt(element.getElementLifeMax());
    r.life = element.getElementLife();
    r.movingStatus = element.getMovingStatus();
    r.speedStep1 = element.getElementSpeedMoveStep1();
    r.speedStep2 = element.getElementSpeedMoveStep2();
    r.speedAround = element.getElementSpeedMoveAround();
    r.shapeType = element.getElementShapeType();
    r.poisonTotalTrigger = element.getBadStatusPoisonTotalTrigger();
    r.isPoison = element.getOnBadStatusPoison();
    r.isVeteran = element.getIsElementVeteran();
    r.isBoss = element.getIsBoss();
    r.isElementAttack = element.getIsElementAttack();
    // Without a sprite the position stays at 0, 0, which isSound accepts; saveField leaves such
    // elements out before it gets here.
    if (const bw::Sprite* sprite = element.getSpriteElement()) {
        r.x = sprite->getPosition().x;
        r.y = sprite->getPosition().y;
    }
    return r;
}

std::string GameSaveCodec::encodeElement(const SavedElement& record) {
    std::string out;
    // Room for a usual record, to spare repeated growth; a longer one still fits because the
    // string grows.
    out.reserve(480);
    for (int i = 0; i < kElementFieldCount; ++i) {
        const ElementField& f = kElementFields[i];
        // The last field carries the record separator in place of the field separator, so
        // splitting a record gives exactly one piece per field with no empty one at its end.
        const std::string_view end = i + 1 == kElementFieldCount ? kRecordEnd : kFieldEnd;
        switch (f.kind) {
            case Kind::kInt:
                appendInt(out, f.key, record.*f.intMember, end);
                break;
            case Kind::kFloat:
                appendFloat(out, f.key, record.*f.floatMember, end);
                break;
            case Kind::kBool:
                // Flags are stored as 1 or 0, and parseBool reads "0" as false.
                appendInt(out, f.key, record.*f.boolMember ? 1 : 0, end);
                break;
        }
    }
    return out;
}

std::string GameSaveCodec::encodeElement(const GameElement& element) {
    return encodeElement(captureElement(element));
}

// Splits twice, first into records and then into fields, and judges each record alone, so a
// damaged one costs just itself. The results hold numbers and no views, so `text` may go away
// afterwards.
std::vector<SavedElement> GameSaveCodec::decodeElements(std::string_view text, int* dropped) {
    std::vector<SavedElement> records;
    int refused = 0;
    forEachPiece(text, kRecordEnd, [&](std::string_view recordText, bool last) {
        if (last) {
            // Empty after a whole text; otherwise a record cut short, which is lost.
            if (!recordText.empty()) ++refused;
            return;
        }
        // Declared inside the callback so that each record starts from defaults and cannot inherit
        // a value from the one before.
        SavedElement record;
        std::uint32_t found = 0;
        bool broken = false;
        forEachPiece(recordText, kFieldEnd, [&](std::string_view field, bool) {
            std::string_view key, value;
            if (!splitField(field, key, value)) return;
            for (int i = 0; i < kElementFieldCount; ++i) {
                const ElementField& f = kElementFields[i];
                if (key != f.key) continue;
                // Marks the key as seen even if its value turns out bad. A repeated key sets the
                // same bit again, so it cannot stand in for a missing one.
                found |= 1u << i;
                switch (f.kind) {
                    case Kind::kInt:
                        // Once `broken` is set it stays set and later numbers are not parsed: a
                        // good second copy of a key does not rescue a record whose first copy was
                        // bad.
                        broken = broken || !parseInt(value, record.*f.intMember);
                        break;
                    case Kind::kFloat:
                        broken = broken || !parseFloat(value, record.*f.floatMember);
                        break;
                    case Kind::kBool:
                        record.*f.boolMember = parseBool(value);
                        break;
                }
                break;
            }
        });
        // Sixteen rows make the full mask 2^16 - 1 = 65535; one missing key leaves a gap and the
        // record is refused.
        const bool complete = found == (1u << kElementFieldCount) - 1;
        if (complete && !broken && isSound(record)) {
            records.push_back(record);
        } else {
            ++refused;
        }
    });
    if (dropped) *dropped = refused;
    return records;
}

void GameSaveCodec::restoreElement(GameElement& element, const SavedElement& r) {
    element.setElementColorType(r.colorType);
    element.setElementType(r.elementType);
    element.setElementLifeMax(static_cast<float>(r.lifeMax));
    element.setElementLife(r.life);
    element.setMovingStatus(r.movingStatus);
    element.setElementSpeedMoveStep1(r.speedStep1);
    element.setElementSpeedMoveStep2(r.speedStep2);
    element.setElementSpeedMoveAround(r.speedAround);
    element.setElementShapeType(r.shapeType);
    element.setOnBadStatusPoison(r.isPoison);
    element.setBadStatusPoisonTotalTrigger(r.poisonTotalTrigger);
    element.setIsElementVeteran(r.isVeteran);
    element.setIsBoss(r.isBoss);
    element.setIsElementAttack(r.isElementAttack);
    // The position lives on the sprite and not on the element, so without a sprite the saved
    // position has nowhere to go and is skipped.
    if (bw::Sprite* sprite = element.getSpriteElement()) sprite->setPosition(r.x, r.y);
    element.updateLatestConfigShape();
}

// --- game values ---

SavedGame GameSaveCodec::captureOthers() {
    SavedGame g;
    g.score = CommonGame::lCurScore;
    g.lifePoint = CommonGame::mLifePoint;
    g.level = CommonGame::mLevel;
    g.destroyLevel = CommonGame::mCurDestroyLevel;
    g.weaponType = CommonGame::mWeaponType;
    g.bonusPoint = CommonGame::mBonusPoint;
    // Read without entering absent names into the map.
    const auto spent = [](const char* stat) {
        const auto it = CommonGame::mArrBonusPoint.find(stat);
        return it == CommonGame::mArrBonusPoint.end() ? 0 : it->second;
    };
    g.bonusAttack = spent(CommonGame::kStatAttack);
    g.bonusRange = spent(CommonGame::kStatRange);
    g.bonusSpeed = spent(CommonGame::kStatSpeed);
    g.bonusMaxLife = spent(CommonGame::kStatMaxLife);
    g.bankedScore = CommonGame::getBankedScore();
    return g;
}

// Writes the fields as given, without checking them; the checks are made on reading, in
// decodeOthers.
std::string GameSaveCodec::encodeOthers(const SavedGame& game) {
    std::string out;
    out.reserve(320);
    for (const GameField& f : kGameFields) appendInt(out, f.key, game.*f.member, kFieldEnd);
    if (game.bankedScore != 0) appendInt(out, kKeyBankedScore, game.bankedScore, kFieldEnd);
    return out;
}

std::string GameSaveCodec::encodeOthers() {
    return encodeOthers(captureOthers());
}

// Unlike the element list this is all or nothing: one missing key, bad number or impossible value
// refuses the whole text, as a game cannot resume on part of its values.
std::optional<SavedGame> GameSaveCodec::decodeOthers(std::string_view text) {
    SavedGame game;
    std::uint32_t found = 0;
    bool broken = false;
    forEachPiece(text, kFieldEnd, [&](std::string_view field, bool) {
        std::string_view key, value;
        if (!splitField(field, key, value)) return;
        // Handled outside the table and without a bit in `found`, so its absence is no fault. A
        // value that is present but not a number still refuses the text.
        if (key == kKeyBankedScore) {
            broken = broken || !parseInt(value, game.bankedScore);
            return;
        }
        for (int i = 0; i < kGameFieldCount; ++i) {
            if (key != kGameFields[i].key) continue;
            found |= 1u << i;
            broken = broken || !parseInt(value, game.*kGameFields[i].member);
            return;
        }
    });
    // Ten fields make the full mask 2^10 - 1 = 1023. isSound comes last, so it judges values that
    // were really read and not the defaults of missing keys.
    if (found != (1u << kGameFieldCount) - 1 || broken || !isSound(game)) return std::nullopt;
    // Never more banked than the game has scored: what is left to pay can only shrink.
    if (game.bankedScore < 0) game.bankedScore = 0;
    // isSound has already ruled out a negative score, so the result always lies in 0 ... score:
    // 700 banked against a score of 500 becomes 500.
    if (game.bankedScore > game.score) game.bankedScore = game.score;
    return game;
}

void GameSaveCodec::applyOthers(const SavedGame& game) {
    CommonGame::lCurScore = game.score;
    CommonGame::mLifePoint = game.lifePoint;
    CommonGame::mLevel = game.level;
    CommonGame::mCurDestroyLevel = game.destroyLevel;
    CommonGame::mWeaponType = game.weaponType;
    CommonGame::mBonusPoint = game.bonusPoint;
    // Indexing creates a name that the map lacks, so after this call the four stats exist even if
    // the map was empty. Other names in it are left alone.
    CommonGame::mArrBonusPoint[CommonGame::kStatAttack] = game.bonusAttack;
    CommonGame::mArrBonusPoint[CommonGame::kStatSpeed] = game.bonusSpeed;
    CommonGame::mArrBonusPoint[CommonGame::kStatRange] = game.bonusRange;
    CommonGame::mArrBonusPoint[CommonGame::kStatMaxLife] = game.bonusMaxLife;
    CommonGame::setBankedScore(game.bankedScore);
}

// --- against the store ---

bool GameSaveCodec::saveField(const std::vector<GameElement*>& elements, bool keepMoving) {
    if (CommonGame::isOver) return false;  // a finished game is never saved
    if (!CommonGame::isStartGame) {
        bw::logMessage(">>>>>> NOT VALID FOR SAVE, EXIT....");
        return false;
    }
    std::string elementText;
    for (GameElement* element : elements) {
        // Null entries are allowed in the list and passed over, as are elements on their way out.
        if (!element || element->getIsOnRemove()) continue;
        const bw::Sprite* sprite = element->getSpriteElement();
        if (!sprite || !sprite->isVisible()) continue;
        if (!keepMoving) {
            // Stopping must come before encoding, because the record takes the moving status the
            // element has at that moment.
            element->stopMoving();
            elementText += encodeElement(*element);
            continue;
        }
        // Works on a copy: the stopped stage is written into the record while the element keeps
        // its own and goes on moving.
        SavedElement record = captureElement(*element);
        record.movingStatus = GameElement::stoppedStage(record.movingStatus);
        elementText += encodeElement(record);
    }
    CommonStorage* storage = CommonStorage::sharedStorage();
    // The three texts land in the store's file together: a crash keeps the old save or the new.
    CommonStorage::WriteTogether together;
    // `together` lives until the function returns, so the three writes below fall within its
    // scope. It must stay declared ahead of them. With no element to record the text is empty and
    // the game is saved all the same.
    storage->setSaveElementData(elementText);
    storage->setSaveOthersData(encodeOthers());
    storage->setSaveStatus(true);
    return true;
}

std::optional<std::vector<bw::RefPtr<GameElement>>> GameSaveCodec::loadField(bw::Node* parent) {
    CommonStorage* storage = CommonStorage::sharedStorage();
    storage->setSaveStatus(false);  // one attempt only, whatever it finds

    // The decoded result holds no view of the stored text, so it stays valid whatever happens to
    // that string.
    const std::optional<SavedGame> game = decodeOthers(storage->getSaveOthersData());
    if (!game) {
        bw::logMessage(">>> The saved game cannot be read back; a new game starts instead");
        return std::nullopt;
    }
    // From here on the game counts as restored. Dropped element records do not undo this, even if
    // none is left.
    applyOthers(*game);

    int dropped = 0;
    const std::vector<SavedElement> records =
        decodeElements(storage->getSaveElementData(), &dropped);
    if (dropped > 0) {
        bw::logMessage(">>> %d saved element(s) could not be read back and were left out", dropped);
    }
    std::vector<bw::RefPtr<GameElement>> elements;
    elements.reserve(records.size());
    for (const SavedElement& record : records) {
        GameElement* element = GameElement::create(parent);
        restoreElement(*element, record);
        elements.emplace_back(element);
    }
    // May be an empty list, which still means a resumed game; a caller must tell it apart from the
    // nullopt that means a new one.
    return elements;
}
