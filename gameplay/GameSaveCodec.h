// GameSaveCodec: the two texts that hold a game in progress in the store, and the save and
// restore steps around them. The game values text is a row of "key:value####" fields
// (score, life, level, elements left to spawn, weapon type, bonus points won and spent); the
// element list is one record of sixteen such fields per element, the last one ending in
// "|====|" instead of "####". Integers are written "%d", floats fixed-point with six decimals,
// both independent of the C locale.
//
// It knows no GameManager: the manager hands it its element list and its playing layer, and
// keeps the list it gets back. It reads and writes CommonGame's game values and the three
// saved-game keys of CommonStorage, nothing else.
//
// What a damaged store or another version can leave behind is read without trust:
// - The game values text is refused (the game is not resumed) when it is empty, when one of
//   its ten keys is missing, when a value of a known key is not a number or lies beyond
//   32 bits, or when the values cannot belong to a game: weapon type outside 1 ... 18, level
//   outside 1 ... kMaxLevel, a negative score, elements left to spawn outside
//   0 ... level × 4 + 15, a negative bonus count or more bonus points (won and spent) than
//   level − 1, or life above kLifeCeiling + 25 × the points spent on maximum life. A life of
//   0 or below is kept: that game is over and ends on its first frame.
// - An element record is dropped (the others are restored) when one of its sixteen keys is
//   missing, a number does not parse or lies beyond 32 bits, a float is not a plain finite
//   decimal, or a value cannot belong to an element: colour outside 1 ... 6, strength class
//   outside 1 ... 5, stage outside 1 ... 7, shape outside 1 ... 20, maximum life below 1,
//   life outside 1 ... maximum life, poison ticks left outside 1 ... 5, a speed below
//   0.000001 (the smallest "%f" writes as more than 0), or a position farther than
//   kMaxCoordinate from the origin on either axis.
// Unknown keys are skipped, a key given twice keeps its last value, a field without ":" is
// skipped, and a value is read as its leading number ("12abc" is 12) as the format has it.
//
// The game values text may carry one more field after the ten, "cur_banked_score": the part of
// the score already paid into the gold (CommonGame::saveGoldScore). It is written only when it
// is not 0, so a game that has banked nothing writes exactly the ten fields; a text without it
// reads 0, and a value above the score reads as the score.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Ref.h"

namespace bw {
class Node;
}  // namespace bw

class GameElement;

// One element record, in the order of its fields.
struct SavedElement {
    std::int32_t colorType = 0;
    std::int32_t elementType = 0;
    std::int32_t lifeMax = 0;  // the element's float maximum life, truncated
    std::int32_t life = 0;
    std::int32_t movingStatus = 0;
    float speedStep1 = 0;
    float speedStep2 = 0;
    float speedAround = 0;
    std::int32_t shapeType = 0;
    std::int32_t poisonTotalTrigger = 0;
    bool isPoison = false;
    bool isVeteran = false;
    bool isBoss = false;
    bool isElementAttack = false;
    float x = 0;  // the container sprite's position
    float y = 0;
};

// The game values of the game in progress. The starting values are the ones a game without a
// saved text would start from.
struct SavedGame {
    std::int32_t score = 0;
    std::int32_t lifePoint = 0;
    std::int32_t level = 1;
    std::int32_t destroyLevel = 10;  // elements of the level still to spawn
    std::int32_t weaponType = 1;
    std::int32_t bonusPoint = 0;  // won, not yet spent
    std::int32_t bonusAttack = 0;
    std::int32_t bonusRange = 0;
    std::int32_t bonusSpeed = 0;
    std::int32_t bonusMaxLife = 0;
    std::int32_t bankedScore = 0;  // part of score already in the stored gold
};

class GameSaveCodec {
  public:
    GameSaveCodec() = delete;

    static constexpr std::int32_t kMaxLevel = 100000;   // far past any level a game reaches
    static constexpr std::int32_t kLifeCeiling = 1000;  // above every weapon's base life
    static constexpr float kMaxCoordinate = 100000.0f;  // points; the field is 768 × 1024

    // --- element records ---
    static SavedElement captureElement(const GameElement& element);
    static std::string encodeElement(const SavedElement& record);
    static std::string encodeElement(const GameElement& element);
    // Every complete, sound record of the list, in order; `dropped` (when given) counts the
    // records that were refused. The piece after the last "|====|" is never a record (when it
    // is not empty it is a record cut short, and counts as dropped).
    static std::vector<SavedElement> decodeElements(std::string_view text, int* dropped = nullptr);
    // Puts the record into a fresh element: the setters in the record's order (the poison flag
    // before its tick count), the position, then its pictures.
    static void restoreElement(GameElement& element, const SavedElement& record);

    // --- game values ---
    static SavedGame captureOthers();  // from CommonGame
    static std::string encodeOthers(const SavedGame& game);
    static std::string encodeOthers();  // from CommonGame
    // Nothing when the text is refused (see above).
    static std::optional<SavedGame> decodeOthers(std::string_view text);
    // Into CommonGame: score, life, level, elements to spawn, weapon, bonus points, then the
    // spent points "attack", "speed", "range", "max_life", and the banked part of the score.
    static void applyOthers(const SavedGame& game);

    // --- against the store ---
    // Writes the game in progress: nothing once CommonGame::isOver; only a log line before a
    // game has started (CommonGame::isStartGame false). Otherwise every element whose
    // container is visible and which is not being removed is stopped and recorded, in list
    // order, then both texts are stored and the save status set. True when it wrote.
    // With `keepMoving` (the saves made while the game plays on) the elements are not stopped:
    // each is recorded at the stage stopping it would leave, so it restores exactly as a
    // stopped one does, and the game in progress is not touched.
    static bool saveField(const std::vector<GameElement*>& elements, bool keepMoving = false);
    // Reads the saved game back once (the save status is cleared first). When the game values
    // text is refused it logs one line, changes no game value and gives nothing: the caller
    // starts a new game. Otherwise CommonGame holds the restored values and the result is the
    // restored elements, created on `parent` and not started (the manager's housekeeping
    // starts stopped elements); dropped records are logged once, with their count. The
    // manager empties its own element list first, whatever the outcome, and keeps the result
    // as its new list; after a restore it configures the weapon of CommonGame::mWeaponType.
    static std::optional<std::vector<bw::RefPtr<GameElement>>> loadField(bw::Node* parent);

    // --- value text ---
    // "%f" of the value: fixed-point with six decimals, "." whatever the C locale says.
    static std::string formatFloat(float value);
    // The leading integer of the text (optional sign, then digits); false when there is no
    // digit or it does not fit in 32 bits.
    static bool parseInt(std::string_view text, std::int32_t& out);
    // The leading decimal number (optional sign, digits, optional "." and digits); false when
    // there is no digit or the number is too large to be a coordinate or speed of this game.
    static bool parseFloat(std::string_view text, float& out);
    // False for "0" and "false", true for any other text.
    static bool parseBool(std::string_view text) { return text != "0" && text != "false"; }
};
