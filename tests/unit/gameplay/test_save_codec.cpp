// The saved-game texts: the game values and element records written byte for byte, floats as
// "%f" writes them, a table of broken texts that must be refused or dropped (and the oddities
// that must still read), a live field saved and restored through a file store with real
// elements, the save and load steps' refusals, and the banked gold across a save.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "engine/FileStore.h"
#include "engine/FileUtils.h"
#include "engine/KeyValueStore.h"
#include "engine/Label.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "engine/Sprite.h"
#include "engine/SpriteFrame.h"
#include "engine/TextureCache.h"
#include "game/CommonGame.h"
#include "game/CommonStorage.h"
#include "game/GameElement.h"
#include "gameplay/GameSaveCodec.h"
#include "tests/unit/engine/EngineFixture.h"
#include "tests/unit/engine/TempDir.h"

namespace {

// A text that decodes as it stands, so a test that changes one value knows that value is the cause
// of a refusal. It has no banked part, which is how a game with nothing banked is written.
const std::string kExampleGame =
    "cur_score:1250####cur_life_point:87####cur_level:6####cur_destroy_level:9####"
    "cur_weapon_type:3####cur_bonus_point:0####cur_bonus_point_attack:0####"
    "cur_bonus_point_range:0####cur_bonus_point_speed:0####cur_bonus_point_max_life:0####";

// The floats are exact binary fractions, so "%f" writes them without rounding. Values must stay in
// step with kSampleRecordText, and life 17 must stay at or below the maximum 22.
SavedElement sampleRecord() {
    SavedElement r;
    r.colorType = 4;
    r.elementType = 3;
    r.lifeMax = 22;
    r.life = 17;
    r.movingStatus = 3;
    r.speedStep1 = 45.5f;
    r.speedStep2 = 35.0f;
    r.speedAround = 0.125f;
    r.shapeType = 12;
    r.poisonTotalTrigger = 5;
    r.isPoison = true;
    r.isVeteran = false;
    r.isBoss = false;
    r.isElementAttack = true;
    r.x = 384.25f;
    r.y = -12.5f;
    return r;
}

// Fields are parted by "####", but the last one is closed by "|====|" alone. The helpers below
// depend on that difference.
const std::string kSampleRecordText =
    "element_color_type:4####element_type:3####element_life_max:22####element_life:17####"
    "element_moving_status:3####element_speed_step1:45.500000####"
    "element_speed_step2:35.000000####element_speed_around:0.125000####"
    "element_shape_type:12####element_poison_total_trigger:5####element_is_poison:1####"
    "element_is_veteran:0####element_is_boss:0####element_is_element_attack:1####"
    "element_pos_x:384.250000####element_pos_y:-12.500000|====|";

// The sample record's text with one field's value replaced (the field must exist).
std::string withField(const std::string& key, const std::string& value) {
    std::string text = kSampleRecordText;
    // The colon is part of the search, so "element_life" does not stop at "element_life_max".
    const std::size_t at = text.find(key + ":");
    const std::size_t from = at + key.size() + 1;
    // Stopping at either '#' or '|' lets the last field be replaced too: for element_pos_y the
    // value ends at the record end, which stays in place.
    const std::size_t to = text.find_first_of("#|", from);
    return text.replace(from, to - from, value);
}

// The sample record's text without one field.
std::string withoutField(const std::string& key) {
    std::string text = kSampleRecordText;
    const std::size_t at = text.find(key + ":");
    std::size_t end = text.find("####", at);
    // No "####" follows the last field, so end is npos here and the erase below cannot be used.
    if (key == "element_pos_y") {
        // The last field: the one before it takes over the record end.
        const std::size_t before = text.rfind("####", at);
        return text.substr(0, before) + "|====|";
    }
    // The separator goes with the field, so the neighbours stay parted by exactly one "####".
    return text.erase(at, end + 4 - at);
}

// Needs no special case for the last field, because in the game values each field, the last
// included, ends with "####". The key must be present.
std::string gameWith(const std::string& key, const std::string& value) {
    std::string text = kExampleGame;
    const std::size_t from = text.find(key + ":") + key.size() + 1;
    return text.replace(from, text.find("####", from) - from, value);
}

std::string gameWithout(const std::string& key) {
    std::string text = kExampleGame;
    const std::size_t at = text.find(key + ":");
    return text.erase(at, text.find("####", at) + 4 - at);
}

// The game values are statics that outlive a test, so they are reset on both sides of it. The
// store is a member that dies with the fixture, so TearDown takes it out of the global instance
// first.
class SaveCodecTextTest : public ::testing::Test {
  protected:
    void SetUp() override {
        bw::KeyValueStore::setInstance(&store_);
        CommonGame::newGameSword();
    }
    void TearDown() override {
        CommonGame::newGameSword();
        bw::KeyValueStore::setInstance(nullptr);
    }
    bw::MemoryStore store_;
};

}  // namespace

// --- writing ---

TEST_F(SaveCodecTextTest, GameValuesComeOutExactly) {
    // Only the values that differ from a new game are set; the bonus fields come out as 0 because
    // SetUp has reset them.
    CommonGame::lCurScore = 1250;
    CommonGame::mLifePoint = 87;
    CommonGame::mLevel = 6;
    CommonGame::mCurDestroyLevel = 9;
    CommonGame::mWeaponType = 3;
    EXPECT_EQ(GameSaveCodec::encodeOthers(), kExampleGame);

    // Every field in its place, negatives with their sign; the spent points by stat name.
    CommonGame::lCurScore = 7;
    CommonGame::mLifePoint = -33;
    CommonGame::mBonusPoint = 1;
    // Each stat gets a different number, so two stats swapped in the text would show.
    CommonGame::mArrBonusPoint = {{"attack", 2}, {"range", 3}, {"speed", 4}, {"max_life", 5}};
    EXPECT_EQ(GameSaveCodec::encodeOthers(),
              "cur_score:7####cur_life_point:-33####cur_level:6####cur_destroy_level:9####"
              "cur_weapon_type:3####cur_bonus_point:1####cur_bonus_point_attack:2####"
              "cur_bonus_point_range:3####cur_bonus_point_speed:4####"
              "cur_bonus_point_max_life:5####");
}

TEST_F(SaveCodecTextTest, ElementRecordsComeOutExactlyAndReadBackInOrder) {
    EXPECT_EQ(GameSaveCodec::encodeElement(sampleRecord()), kSampleRecordText);

    SavedElement second = sampleRecord();
    second.colorType = 1;
    second.isElementAttack = false;
    second.isBoss = true;
    second.x = 0.0078125f;  // a halfway case: "%f" rounds it to even
    // Two records are simply joined: the "|====|" closing the first is all that parts them.
    const std::string both = kSampleRecordText + GameSaveCodec::encodeElement(second);
    EXPECT_NE(both.find("element_pos_x:0.007812####"), std::string::npos);

    // Starts at -1 so that the check for 0 proves decodeElements writes the count even when
    // nothing is dropped.
    int dropped = -1;
    const std::vector<SavedElement> read = GameSaveCodec::decodeElements(both, &dropped);
    EXPECT_EQ(dropped, 0);
    ASSERT_EQ(read.size(), 2u);
    // Encoding the record again compares all its fields at once, without naming them.
    EXPECT_EQ(GameSaveCodec::encodeElement(read[0]), kSampleRecordText);
    EXPECT_EQ(read[1].colorType, 1);
    EXPECT_TRUE(read[1].isBoss);
    EXPECT_FALSE(read[1].isElementAttack);
    EXPECT_EQ(GameSaveCodec::decodeElements("").size(), 0u);
}

TEST(SaveCodecFloat, WritesWhatPrintfWrites) {
    // The list covers signed zero, values that vanish at six decimals but keep their sign (-1e-7
    // gives -0.000000), numbers far past the integer range, and exact halves: 0.0078125 goes down
    // to 0.007812, 0.0234375 up to 0.023438, each to the even digit.
    const float values[] = {0.0f,      -0.0f,      384.25f,    123.5f,      1.0f / 3.0f,
                            -2.0f / 3, 0.0078125f, 0.0234375f, -0.0078125f, 1e-7f,
                            -1e-7f,    45.123456f, 767.99994f, 16777216.0f, 9.9999e11f,
                            1.5e12f,   3.4e38f,    -1e20f,     0.5e-6f,     2.5e-6f};
    for (float v : values) {
        // Room for the longest value: 3.4e38 has 39 digits before the point and six after it.
        char expected[128];
        std::snprintf(expected, sizeof expected, "%f", static_cast<double>(v));
        EXPECT_EQ(GameSaveCodec::formatFloat(v), expected) << v;
    }
    // Compared with a fixed text, since the C standard lets printf write either "inf" or
    // "infinity".
    EXPECT_EQ(GameSaveCodec::formatFloat(std::numeric_limits<float>::infinity()), "inf");
}

TEST(SaveCodecValues, NumbersReadAsTheirLeadingPart) {
    struct IntCase {
        const char* text;
        bool ok;
        std::int32_t value;
    };
    // A sign and then digits are read up to the first other character, so "7.9" gives 7. At least
    // one digit is needed, a leading space is refused, and a number outside 32 bits is refused
    // rather than clamped, tested one step past each end.
    const IntCase ints[] = {
        {"0", true, 0},
        {"-17", true, -17},
        {"+5", true, 5},
        {"12abc", true, 12},
        {"7.9", true, 7},
        {"2147483647", true, 2147483647},
        {"-2147483648", true, std::numeric_limits<std::int32_t>::min()},
        {"2147483648", false, 0},
        {"-2147483649", false, 0},
        {"99999999999999999999", false, 0},
        {"", false, 0},
        {"-", false, 0},
        {"abc", false, 0},
        {" 5", false, 0},
        {"nan", false, 0},
    };
    for (const IntCase& c : ints) {
        // A start value no case expects, so a parser that returns true without writing is caught.
        // After a refusal the output is not checked, so callers should not count on its content.
        std::int32_t out = 12345;
        EXPECT_EQ(GameSaveCodec::parseInt(c.text, out), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(out, c.value) << c.text;
        }
    }

    struct FloatCase {
        const char* text;
        bool ok;
        float value;
    };
    // There is no exponent form: "1e5" stops at the 'e' and gives 1. The long run of zeros before
    // 1.5 shows that the limit is on the number's size and not on its length, while a 1 with
    // fifteen zeros is refused.
    const FloatCase floats[] = {
        {"384.250000", true, 384.25f},
        {"-12.5", true, -12.5f},
        {"7", true, 7.0f},
        {".5", true, 0.5f},
        {"3.", true, 3.0f},
        {"1e5", true, 1.0f},
        {"0000000000000000000001.5", true, 1.5f},
        {"1000000000000000", false, 0},
        {"nan", false, 0},
        {"inf", false, 0},
        {"-inf", false, 0},
        {"", false, 0},
        {".", false, 0},
        {"-", false, 0},
        {"x1", false, 0},
    };
    for (const FloatCase& c : floats) {
        float out = 12345;
        EXPECT_EQ(GameSaveCodec::parseFloat(c.text, out), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(out, c.value) << c.text;
        }
    }

    // Just "0" and "false" read as false here; other texts, even an empty one or "no", read as
    // true. A flag field can thus be missing but hardly malformed.
    EXPECT_FALSE(GameSaveCodec::parseBool("0"));
    EXPECT_FALSE(GameSaveCodec::parseBool("false"));
    EXPECT_TRUE(GameSaveCodec::parseBool("1"));
    EXPECT_TRUE(GameSaveCodec::parseBool(""));
    EXPECT_TRUE(GameSaveCodec::parseBool("no"));
}

// --- reading broken texts ---

TEST_F(SaveCodecTextTest, GameValuesTextsThatCannotBeAGameAreRefused) {
    // Apart from the first few, each text differs from the valid example in one field. Where a
    // limit is tested, the value is the first one outside it: weapon 0 and 19, level 0 and 100001,
    // destroy level 40, life 1001.
    const std::string refused[] = {
        "",
        "####",
        "garbage",
        kExampleGame.substr(0, kExampleGame.size() / 2),  // cut off
        gameWithout("cur_score"),
        gameWithout("cur_bonus_point_max_life"),
        gameWith("cur_score", "-1"),
        gameWith("cur_score", "2147483648"),  // past 32 bits
        gameWith("cur_score", "abc"),
        gameWith("cur_life_point", ""),
        gameWith("cur_life_point", "1001"),  // above any weapon's life, no point in max life
        gameWith("cur_level", "0"),
        gameWith("cur_level", "-6"),
        gameWith("cur_level", "100001"),
        gameWith("cur_level", "nan"),
        gameWith("cur_destroy_level", "-1"),
        gameWith("cur_destroy_level", "40"),  // level 6 has 39
        gameWith("cur_weapon_type", "0"),
        gameWith("cur_weapon_type", "19"),
        gameWith("cur_bonus_point", "-1"),
        gameWith("cur_bonus_point", "6"),  // level 6 has won 5
        gameWith("cur_bonus_point_speed", "-2147483648"),
        kExampleGame + "cur_banked_score:99999999999####",
    };
    for (const std::string& text : refused)
        EXPECT_FALSE(GameSaveCodec::decodeOthers(text).has_value()) << text;

    struct Accepted {
        std::string text;
        std::int32_t life, weapon, banked;
    };
    // Unknown fields and pieces without a colon are passed over, and a repeated field overrides
    // the earlier one. The banked part is treated mildly when it is a readable number: 999999 is
    // cut to the score 1250 and -5 raised to 0. A number past 32 bits still refuses the whole
    // text, as the table above shows.
    const Accepted accepted[] = {
        {kExampleGame, 87, 3, 0},
        {"junk:1####" + kExampleGame + "cur_unknown:5####no_colon####", 87, 3, 0},
        {gameWith("cur_life_point", "-40"), -40, 3, 0},  // over: it ends on its first frame
        {gameWith("cur_life_point", "1000"), 1000, 3, 0},
        {gameWith("cur_weapon_type", "18abc"), 87, 18, 0},
        {gameWith("cur_weapon_type", "1:9"), 87, 1, 0},
        {kExampleGame + "cur_weapon_type:5####", 87, 5, 0},  // the last one counts
        {kExampleGame + "cur_banked_score:300####", 87, 3, 300},
        {kExampleGame + "cur_banked_score:999999####", 87, 3, 1250},  // held at the score
        {kExampleGame + "cur_banked_score:-5####", 87, 3, 0},
    };
    for (const Accepted& c : accepted) {
        const std::optional<SavedGame> game = GameSaveCodec::decodeOthers(c.text);
        // Stops before game-> is used on an empty optional.
        ASSERT_TRUE(game.has_value()) << c.text;
        EXPECT_EQ(game->score, 1250);
        EXPECT_EQ(game->level, 6);
        EXPECT_EQ(game->destroyLevel, 9);
        EXPECT_EQ(game->lifePoint, c.life) << c.text;
        EXPECT_EQ(game->weaponType, c.weapon) << c.text;
        EXPECT_EQ(game->bankedScore, c.banked) << c.text;
    }

    // Points up to one per level: life may then be 25 higher for each spent on max life.
    const std::string rich =
        "cur_score:1250####cur_life_point:1100####cur_level:6####cur_destroy_level:9####"
        "cur_weapon_type:3####cur_bonus_point:1####cur_bonus_point_attack:0####"
        "cur_bonus_point_range:0####cur_bonus_point_speed:0####cur_bonus_point_max_life:4####";
    // Both limits are met exactly: 1 free point + 4 spent = 5, what level 6 has won, and a life of
    // 1000 + 4 × 25 = 1100.
    const std::optional<SavedGame> game = GameSaveCodec::decodeOthers(rich);
    ASSERT_TRUE(game.has_value());
    EXPECT_EQ(game->bonusMaxLife, 4);
    EXPECT_EQ(game->lifePoint, 1100);
}

TEST_F(SaveCodecTextTest, BrokenElementRecordsAreDroppedAndTheRestKept) {
    // Each entry is one whole record with its end mark, so it counts as one drop. A missing flag
    // refuses the record although almost any flag text would be accepted, and a bare end mark is a
    // broken record, unlike an empty list, which has none.
    const std::string broken[] = {
        "|====|",
        "nothing here|====|",
        withoutField("element_color_type"),
        withoutField("element_is_boss"),
        withoutField("element_pos_y"),
        withField("element_color_type", "0"),
        withField("element_color_type", "7"),
        withField("element_type", "6"),
        withField("element_type", "abc"),
        withField("element_moving_status", "0"),
        withField("element_moving_status", "8"),
        withField("element_shape_type", "21"),
        withField("element_shape_type", "-1"),
        withField("element_shape_type", "99999999999"),
        withField("element_life_max", "0"),
        withField("element_life", "0"),
        withField("element_life", "23"),  // above its maximum 22
        withField("element_poison_total_trigger", "0"),
        withField("element_poison_total_trigger", "6"),
        withField("element_speed_step1", "0.000000"),
        withField("element_speed_step2", "-45.000000"),
        withField("element_speed_around", "nan"),
        // Above 0, but it would be written back as 0.000000.
        withField("element_speed_around", "0.0000004"),
        withField("element_pos_x", "inf"),
        withField("element_pos_x", "-nan"),
        withField("element_pos_y", "100000.5"),
        withField("element_pos_x", "123456789012345678901234567890.0"),
    };
    for (const std::string& record : broken) {
        int dropped = 0;
        // The broken record stands between two good ones, so the test also shows that reading goes
        // on correctly after its end mark.
        const std::vector<SavedElement> read =
            GameSaveCodec::decodeElements(kSampleRecordText + record + kSampleRecordText, &dropped);
        EXPECT_EQ(read.size(), 2u) << record;
        EXPECT_EQ(dropped, 1) << record;
    }

    // A list cut off inside its last record loses that record only.
    const std::string two = kSampleRecordText + kSampleRecordText;
    int dropped = 0;
    // Three characters off the end leave "|==" of the end mark. All the fields are still there,
    // but a record without its full end mark does not count.
    EXPECT_EQ(GameSaveCodec::decodeElements(two.substr(0, two.size() - 3), &dropped).size(), 1u);
    EXPECT_EQ(dropped, 1);

    // Oddities the format allows read as written.
    struct Odd {
        std::string text;
        float x;
        bool boss;
    };
    // The counterparts of the broken table: position 100000 is still allowed where 100000.5 is
    // not, a number needs no decimals, and trailing junk is cut off as in parseFloat.
    const Odd odd[] = {
        {"extra:1####" + withField("element_is_boss", "true"), 384.25f, true},
        {withField("element_is_boss", "false"), 384.25f, false},
        {withField("element_pos_x", "100000"), 100000.0f, false},
        {withField("element_pos_x", "-3"), -3.0f, false},
        {withField("element_pos_x", "7.5junk"), 7.5f, false},
    };
    for (const Odd& c : odd) {
        const std::vector<SavedElement> read = GameSaveCodec::decodeElements(c.text);
        ASSERT_EQ(read.size(), 1u) << c.text;
        EXPECT_EQ(read[0].x, c.x) << c.text;
        EXPECT_EQ(read[0].isBoss, c.boss) << c.text;
    }
}

// --- the banked gold across a save ---

TEST_F(SaveCodecTextTest, AScoreIsPaidIntoTheGoldOnceAcrossASave) {
    // Follows one score through pay, save, resume and pay again. saveGoldScore pays the part of
    // the score not yet banked, so the banked amount has to travel with the save or the same 40
    // would be paid twice.
    CommonStorage* storage = CommonStorage::sharedStorage();
    ASSERT_EQ(storage->getGold(), 10000);
    CommonGame::mLevel = 3;
    CommonGame::mWeaponType = 2;
    CommonGame::mCurDestroyLevel = 5;
    CommonGame::mLifePoint = 90;
    CommonGame::lCurScore = 40;
    CommonGame::saveGoldScore();  // restart pressed in the pause popup, answered "no"
    EXPECT_EQ(storage->getGold(), 10040);

    // Encoded after the payment, so the banked 40 is in the text.
    const std::string saved = GameSaveCodec::encodeOthers();
    // The ten fields as ever, the banked part after them.
    EXPECT_EQ(saved,
              "cur_score:40####cur_life_point:90####cur_level:3####cur_destroy_level:5####"
              "cur_weapon_type:2####cur_bonus_point:0####cur_bonus_point_attack:0####"
              "cur_bonus_point_range:0####cur_bonus_point_speed:0####"
              "cur_bonus_point_max_life:0####cur_banked_score:40####");

    // Clears the banked amount together with the score, so what the next lines find can only come
    // from the saved text.
    CommonGame::newGameSword();  // the next run of the program builds a fresh playing scene
    EXPECT_EQ(CommonGame::getBankedScore(), 0);
    const std::optional<SavedGame> resumed = GameSaveCodec::decodeOthers(saved);
    ASSERT_TRUE(resumed.has_value());
    // Brings back score 40 and banked 40, which leaves 40 - 40 = 0 to pay.
    GameSaveCodec::applyOthers(*resumed);
    EXPECT_EQ(CommonGame::lCurScore, 40);

    CommonGame::saveGoldScore();  // restart again, "no" again: nothing new to pay
    EXPECT_EQ(storage->getGold(), 10040);
    // The score grows by 25 after the resume, and just that is paid: 10040 + 65 - 40 = 10065.
    CommonGame::lCurScore = 65;
    CommonGame::saveGoldScore();  // game over
    EXPECT_EQ(storage->getGold(), 10065);

    // A save from before the banked part was kept reads as nothing banked.
    CommonGame::newGameSword();
    GameSaveCodec::applyOthers(*GameSaveCodec::decodeOthers(kExampleGame));
    EXPECT_EQ(CommonGame::getBankedScore(), 0);
    // With nothing banked the full 1250 is paid on top of the gold already there; newGameSword
    // resets the game, not the store.
    CommonGame::saveGoldScore();
    EXPECT_EQ(storage->getGold(), 10065 + 1250);
}

// --- a live field against the store ---

namespace {

// Runs real elements in a scene against a store kept in a temporary folder. A test plays one run,
// saves, calls openStore to act as the next run, and loads; dir_ outlives both stores, so the file
// is found again.
class SaveCodecFieldTest : public bw::test::EngineTest {
  protected:
    void SetUp() override {
        // An ASSERT leaves SetUp at once, so neither store nor scene exists if the images or fonts
        // fail to load.
        ASSERT_TRUE(bw::test::loadGameContent({"images_pack_0.plist"},
                                              {"font_default.fnt", "font_yellow.fnt", "font_white.fnt"}));
        EngineTest::SetUp();
        openStore();
        CommonGame::newGameSword();
        // A fixed seed makes the engine's random draws the same on each run of the test.
        bw::seedRandom(77);
        scene_ = runScene();
    }
    void TearDown() override {
        // The order matters: the elements are let go first, then the store is detached before it
        // is destroyed. The scene is reset and the pool drained before the textures go, so that
        // sprites are released ahead of the images they use.
        elements_.clear();
        CommonGame::newGameSword();
        bw::KeyValueStore::setInstance(nullptr);
        store_.reset();
        director()->reset();
        bw::AutoreleasePool::current().drain();
        bw::TextureCache::getInstance()->removeAllTextures();
        EngineTest::TearDown();
    }

    // Opens the store file afresh, as the next run of the program would.
    void openStore() {
        // Detached first, because the assignment below destroys the old store while the global
        // instance would still point to it.
        bw::KeyValueStore::setInstance(nullptr);
        store_ = std::make_unique<bw::FileStore>(bw::FileStoreDesc{.folder = dir_.path()});
        bw::KeyValueStore::setInstance(store_.get());
    }

    GameElement* add(bw::Vec2 at) {
        GameElement* e = GameElement::create(scene_);
        e->getSpriteElement()->setPosition(at);
        // elements_ holds the counted reference; the returned pointer is good only until that list
        // is cleared.
        elements_.emplace_back(e);
        return e;
    }

    // Keeps the order in which elements were added, which is also the order of the saved records.
    std::vector<GameElement*> list() const {
        std::vector<GameElement*> out;
        for (const auto& e : elements_) out.push_back(e.get());
        return out;
    }

    // These values must pass the checks of decodeOthers, or the load is refused: 2 free points + 3
    // + 1 + 0 + 2 spent = 8, within the 9 that level 10 has won.
    void startGame() {
        CommonGame::isStartGame = true;
        CommonGame::mLevel = 10;
        CommonGame::mCurDestroyLevel = 4;
        CommonGame::mWeaponType = 7;
        CommonGame::mLifePoint = 120;
        CommonGame::lCurScore = 5321;
        CommonGame::mBonusPoint = 2;
        CommonGame::mArrBonusPoint = {{"attack", 3}, {"range", 1}, {"speed", 0}, {"max_life", 2}};
    }

    bw::test::TempDir dir_;
    std::unique_ptr<bw::FileStore> store_;
    bw::Scene* scene_ = nullptr;
    std::vector<bw::RefPtr<GameElement>> elements_;
};

}  // namespace

TEST_F(SaveCodecFieldTest, ALiveFieldComesBackAsItWasSaved) {
    startGame();
    GameElement* plain = add({380.0f, 720.0f});
    plain->setElementSpeedMoveStep1(47.333333f);
    plain->setElementSpeedMoveStep2(31.0078125f);
    // A maximum with a fraction, since the record holds whole numbers: 22.5 is written as 22 and
    // comes back as 22.0.
    plain->setElementLifeMax(22.5f);
    plain->setElementLife(19);
    GameElement* boss = add({400.5f, 790.0f});
    boss->transformToBoss();
    GameElement* childA = add({0, 0});
    childA->transformToElementAttack({350.75f, 760.5f}, 2);
    GameElement* childB = add({0, 0});
    childB->transformToElementAttack({450.0f, 765.25f}, 5);
    GameElement* veteran = add({100.0f, 600.0f});
    veteran->transformToElementVeteran();
    GameElement* poisoned = add({600.0f, 650.5f});
    poisoned->triggerPoison();
    poisoned->setBadStatusPoisonTotalTrigger(3);
    // This element and the next are there to be left out of the save: one is killed below, the
    // other made invisible.
    GameElement* dying = add({300.0f, 500.0f});
    GameElement* hidden = add({310.0f, 510.0f});

    for (GameElement* e : list()) e->startMoving();
    // Lets the elements move, so the saved positions are not just the ones given at creation.
    frames(3);
    dying->attackElement(100000, false, false);
    hidden->getSpriteElement()->setVisible(false);
    ASSERT_TRUE(dying->getIsOnRemove());

    std::vector<std::string> expected;
    // The same order as in the field, minus the two left out, so expected[i] matches restored
    // element i.
    for (GameElement* e : {plain, boss, childA, childB, veteran, poisoned}) {
        EXPECT_FALSE(e->isOnStopping());
        e->stopMoving();  // what the save does; the record is of the stopped element
        // Set after the stop and to exact binary fractions, so the text can be searched for
        // literally and the position compared without a tolerance.
        if (e == plain) e->getSpriteElement()->setPosition(384.25f, 700.125f);
        expected.push_back(GameSaveCodec::encodeElement(*e));
        // Moving again, so that the checks after saveField prove that it does the stopping itself.
        // No frame runs in between, so the positions stay as recorded.
        e->startMoving();
    }
    const bw::Vec2 plainAt = plain->getSpriteElement()->getPosition();
    ASSERT_TRUE(GameSaveCodec::saveField(list()));
    for (GameElement* e : {plain, boss, childA, childB, veteran, poisoned}) {
        EXPECT_TRUE(e->isOnStopping());
        EXPECT_EQ(e->getSpriteElement()->getActionByTag(10), nullptr);
    }

    const std::string stored = CommonStorage::sharedStorage()->getSaveElementData();
    // rfind from position 0 tests the start of the text: the list opens with a record, with
    // nothing before it.
    EXPECT_EQ(stored.rfind("element_color_type:", 0), 0u);
    std::size_t records = 0;
    // Steps over the six characters of the mark just found, so each one is counted once.
    for (std::size_t at = 0; (at = stored.find("|====|", at)) != std::string::npos; at += 6)
        ++records;
    EXPECT_EQ(records, 6u);  // neither the dying nor the hidden element
    EXPECT_NE(stored.find("element_life_max:22####element_life:19####"), std::string::npos);
    EXPECT_NE(stored.find("element_pos_x:384.250000####element_pos_y:700.125000|====|"),
              std::string::npos);

    // Next run: a fresh playing scene, the store read from its file.
    const std::vector<std::string> gameBefore = {GameSaveCodec::encodeOthers()};
    elements_.clear();
    frames(1);
    openStore();
    // Resets the statics, which a real new run would not have, so that the values checked later
    // must come from the file.
    CommonGame::newGameSword();
    ASSERT_TRUE(CommonStorage::sharedStorage()->getSaveStatus());

    auto restored = GameSaveCodec::loadField(scene_);
    ASSERT_TRUE(restored.has_value());
    // Loading uses up the flag, so the same save is not offered a second time.
    EXPECT_FALSE(CommonStorage::sharedStorage()->getSaveStatus());
    EXPECT_EQ(GameSaveCodec::encodeOthers(), gameBefore[0]);
    EXPECT_EQ(CommonGame::mWeaponType, 7);
    EXPECT_EQ(CommonGame::mArrBonusPoint["max_life"], 2);

    ASSERT_EQ(restored->size(), 6u);
    for (std::size_t i = 0; i < restored->size(); ++i) {
        // Floats to six decimals, every int and flag: the record reads back to the same text.
        EXPECT_EQ(GameSaveCodec::encodeElement(*(*restored)[i]), expected[i]) << i;
    }
    GameElement* plainBack = (*restored)[0].get();
    EXPECT_EQ(plainBack->getElementLifeMax(), 22.0f);
    EXPECT_EQ(plainBack->getSpriteElement()->getPosition().x, plainAt.x);
    EXPECT_EQ(plainBack->getSpriteElement()->getParent(), scene_);
    EXPECT_TRUE((*restored)[1]->getIsBoss());
    // The glow, like the z-order checked below, is not in the record: it has to be rebuilt from
    // the flags when the element is restored.
    EXPECT_TRUE((*restored)[1]->getSpriteElementGlow()->isVisible());
    EXPECT_TRUE((*restored)[2]->getIsElementAttack());
    EXPECT_EQ((*restored)[2]->getSpriteElement()->getLocalZOrder(), 4);
    EXPECT_EQ((*restored)[3]->getElementColorType(), 5);
    EXPECT_TRUE((*restored)[4]->getIsElementVeteran());
    EXPECT_TRUE((*restored)[5]->getOnBadStatusPoison());
    EXPECT_EQ((*restored)[5]->getBadStatusPoisonTotalTrigger(), 3);
    for (const auto& e : *restored) EXPECT_TRUE(e->isOnStopping());  // not started here

    // Hands the references to the fixture, so the elements are released in TearDown's order and
    // not at the end of the test body.
    for (auto& e : *restored) elements_.push_back(e);
}

TEST_F(SaveCodecFieldTest, SavesOnlyAGameInPlay) {
    CommonStorage* storage = CommonStorage::sharedStorage();
    add({200.0f, 500.0f});
    {
        bw::ScopedLogCapture log;
        // Without isStartGame the save is refused with a log line, while a game that is over is
        // refused without one; the two scopes keep their captures apart.
        EXPECT_FALSE(GameSaveCodec::saveField(list()));  // the weapon is not chosen yet
        ASSERT_EQ(log.lines().size(), 1u);
        EXPECT_EQ(log.lines()[0], ">>>>>> NOT VALID FOR SAVE, EXIT....");
    }
    startGame();
    CommonGame::isOver = true;
    {
        bw::ScopedLogCapture log;
        EXPECT_FALSE(GameSaveCodec::saveField(list()));  // over: silently nothing
        EXPECT_TRUE(log.lines().empty());
    }
    // Neither refusal may leave a trace: a flag without data, or data without a flag, would
    // mislead the next run.
    EXPECT_FALSE(storage->getSaveStatus());
    EXPECT_EQ(storage->getSaveElementData(), "");
    EXPECT_EQ(storage->getSaveOthersData(), "");

    // An empty field is a game too: no records, the values, the flag.
    CommonGame::isOver = false;
    // isStartGame is still set from startGame, so clearing isOver is enough to make the game one
    // that can be saved.
    EXPECT_TRUE(GameSaveCodec::saveField({}));
    EXPECT_TRUE(storage->getSaveStatus());
    EXPECT_EQ(storage->getSaveElementData(), "");
    EXPECT_EQ(storage->getSaveOthersData().rfind("cur_score:5321####", 0), 0u);
}

TEST_F(SaveCodecFieldTest, ABrokenSaveStartsAFreshGameOnce) {
    CommonStorage* storage = CommonStorage::sharedStorage();
    storage->setSaveElementData(kSampleRecordText);
    // The element record is good and only the weapon is wrong. The game values decide first, so
    // not even the good element may be created.
    storage->setSaveOthersData(gameWith("cur_weapon_type", "42"));
    storage->setSaveStatus(true);
    CommonGame::mLevel = 1;
    {
        bw::ScopedLogCapture log;
        EXPECT_FALSE(GameSaveCodec::loadField(scene_).has_value());
        ASSERT_EQ(log.lines().size(), 1u);
        EXPECT_EQ(log.lines()[0].rfind(">>>", 0), 0u);
    }
    // The flag is cleared after a refusal too; otherwise the same broken save would be tried at
    // each start.
    EXPECT_FALSE(storage->getSaveStatus());
    EXPECT_EQ(CommonGame::mWeaponType, 1);  // no game value was touched
    EXPECT_EQ(CommonGame::lCurScore, 0);
    EXPECT_EQ(scene_->getChildren().size(), 0u);

    // Sound values with one broken record: the game and the other element, one log line.
    storage->setSaveOthersData(kExampleGame);
    // One good record, one with shape 0 and one cut off after 40 characters: one element is kept
    // and two are dropped.
    storage->setSaveElementData(kSampleRecordText + withField("element_shape_type", "0") +
                                kSampleRecordText.substr(0, 40));
    bw::ScopedLogCapture log;
    auto restored = GameSaveCodec::loadField(scene_);
    ASSERT_TRUE(restored.has_value());
    EXPECT_EQ(restored->size(), 1u);
    EXPECT_EQ(CommonGame::mLevel, 6);
    ASSERT_EQ(log.lines().size(), 1u);
    // The single line reports both dropped records by their number, 2, not one line for each.
    EXPECT_NE(log.lines()[0].find("2"), std::string::npos);
    for (auto& e : *restored) elements_.push_back(e);
}
