/*
 * Typed reads and writes of named settings go straight to the engine's key/value store. A getter
 * supplies the default for a key that has no value, while a setter passes through a typed write
 * helper that sets the value and then asks for a flush. That request either writes the store out
 * at once or, while a WriteTogether is alive, notes the key and leaves the write to the outermost
 * one's end. The depth counter and the noted keys are plain statics without locking, so setters
 * and groups belong on one thread.
 */
#include "game/CommonStorage.h"

#include "engine/KeyValueStore.h"
#include "engine/Log.h"

namespace {
// Looked up on each call rather than kept, so a store installed later is picked up. One must be
// installed before the first getter or setter runs, because the pointer is dereferenced as it is.
bw::KeyValueStore& store() {
    return *bw::KeyValueStore::getInstance();
}
}  // namespace

CommonStorage* CommonStorage::m_myStorage = nullptr;
int CommonStorage::togetherDepth_ = 0;
std::string CommonStorage::pendingKeys_;

CommonStorage* CommonStorage::sharedStorage() {
    if (!m_myStorage) m_myStorage = new CommonStorage();
    return m_myStorage;
}

// --- write-through ---

void CommonStorage::flush(const char* key) {
    // The value is already set in the store by now; what waits is the write-out. A key set twice
    // in a group is listed twice, which affects nothing but the log text.
    if (togetherDepth_ > 0) {
        pendingKeys_ += pendingKeys_.empty() ? key : std::string(", ") + key;
        return;
    }
    // The setters have no way to report this; the log at least says which value was not kept.
    if (!store().flush()) bw::logMessage(">>> CommonStorage: could not write \"%s\" through", key);
}

CommonStorage::WriteTogether::WriteTogether() { ++togetherDepth_; }

CommonStorage::WriteTogether::~WriteTogether() {
    // The decrement comes first so that it happens on each exit. With two nested groups the inner
    // end takes 2 to 1 and returns, and the outer takes 1 to 0 and goes on. A group that set
    // nothing causes no write.
    if (--togetherDepth_ > 0 || pendingKeys_.empty()) return;
    const std::string keys = std::move(pendingKeys_);
    // A moved-from string has an unspecified value, so it is cleared to let the next group start
    // with an empty list.
    pendingKeys_.clear();
    // The depth is 0 here, so this call reaches the store instead of being deferred again.
    sharedStorage()->flush(keys.c_str());
}

void CommonStorage::writeBool(const char* key, bool value) {
    store().setBool(key, value);
    flush(key);
}

void CommonStorage::writeInt(const char* key, int value) {
    store().setInt(key, value);
    flush(key);
}

void CommonStorage::writeString(const char* key, const std::string& value) {
    store().setString(key, value);
    flush(key);
}

// --- switches ---

bool CommonStorage::getSound() const {
    return store().getBool(kKeySound, true);
}
void CommonStorage::setSound(bool on) {
    writeBool(kKeySound, on);
}
bool CommonStorage::getMusic() const {
    return store().getBool(kKeyMusic, true);
}
void CommonStorage::setMusic(bool on) {
    writeBool(kKeyMusic, on);
}
bool CommonStorage::getVibration() const {
    return store().getBool(kKeyVibration, true);
}
void CommonStorage::setVibration(bool on) {
    writeBool(kKeyVibration, on);
}
bool CommonStorage::getPromo() const {
    // Unlike the three switches above, this starts as false: the promotion counts as not shown
    // until it is set.
    return store().getBool(kKeyPromo, false);
}
void CommonStorage::setPromo(bool shown) {
    writeBool(kKeyPromo, shown);
}

// --- progress ---

int CommonStorage::getSaveLastSelectedLevel() const {
    return store().getInt(kKeyLastSelectedLevel, 0);
}
void CommonStorage::setSaveLastSelectedLevel(int level) {
    writeInt(kKeyLastSelectedLevel, level);
}
int CommonStorage::getSaveLastSelectedWeapon() const {
    return store().getInt(kKeyLastSelectedWeapon, 0);
}
void CommonStorage::setSaveLastSelectedWeapon(int weaponType) {
    writeInt(kKeyLastSelectedWeapon, weaponType);
}
// A first run offers levels 1 to 3 and 10000 gold to spend.
int CommonStorage::getBestLevel() const {
    return store().getInt(kKeyBestLevel, 3);
}
void CommonStorage::setBestLevel(int level) {
    writeInt(kKeyBestLevel, level);
}
int CommonStorage::getGold() const {
    return store().getInt(kKeyGold, 10000);
}
void CommonStorage::setGold(int gold) {
    writeInt(kKeyGold, gold);
}
int CommonStorage::getPlusPointSelection() const {
    return store().getInt(kKeyPlusPointSelection, 1);
}
void CommonStorage::setPlusPointSelection(int step) {
    writeInt(kKeyPlusPointSelection, step);
}

// --- weapon flags ---

std::string CommonStorage::weaponLockKey(const std::string& weaponKey) {
    return kKeyLockInfoPrefix + weaponKey;
}

bool CommonStorage::getWeaponLockInfo(const std::string& weaponKey) const {
    return store().getBool(weaponLockKey(weaponKey), false);
}

// True means unlocked, despite the name, and a weapon with no stored flag reads as locked.
void CommonStorage::setWeaponLockInfo(const std::string& weaponKey, bool unlocked) {
    const std::string key = weaponLockKey(weaponKey);
    writeBool(key.c_str(), unlocked);
}

// --- the saved game ---

bool CommonStorage::getSaveStatus() const {
    return store().getBool(kKeySaveStatus, false);
}
// Flushes by itself like the other setters, so a caller saving the status and both texts as a unit
// must hold a WriteTogether around them.
void CommonStorage::setSaveStatus(bool saved) {
    writeBool(kKeySaveStatus, saved);
}
std::string CommonStorage::getSaveElementData() const {
    // An empty result can mean that nothing was stored or that empty text was.
    return store().getString(kKeyElementData, "");
}
void CommonStorage::setSaveElementData(const std::string& text) {
    writeString(kKeyElementData, text);
}
std::string CommonStorage::getSaveOthersData() const {
    return store().getString(kKeyOthersData, "");
}
void CommonStorage::setSaveOthersData(const std::string& text) {
    writeString(kKeyOthersData, text);
}

// --- learning the shapes ---

bool CommonStorage::getFirstStrokeDone() const {
    return store().getBool(kKeyFirstStrokeDone, false);
}
void CommonStorage::setFirstStrokeDone(bool done) {
    writeBool(kKeyFirstStrokeDone, done);
}

int CommonStorage::getPracticeDrawn(const std::string& shapeName) const {
    return store().getInt(kKeyPracticeDrawnPrefix + shapeName, 0);
}
int CommonStorage::getPracticeRight(const std::string& shapeName) const {
    return store().getInt(kKeyPracticeRightPrefix + shapeName, 0);
}
// The counts replace the stored ones and are not added to them. For "star" the group collects
// "practice_right_star, practice_drawn_star", and its end, on return, flushes once.
void CommonStorage::setPracticeTally(const std::string& shapeName, int right, int drawn) {
    WriteTogether together;
    const std::string rightKey = kKeyPracticeRightPrefix + shapeName;
    const std::string drawnKey = kKeyPracticeDrawnPrefix + shapeName;
    writeInt(rightKey.c_str(), right);
    writeInt(drawnKey.c_str(), drawn);
}

std::string CommonStorage::getPersonalDrawings(const std::string& shapeName) const {
    return store().getString(kKeyPersonalDrawingsPrefix + shapeName, "");
}
// Replaces the shape's whole stored text, so to add a drawing the caller must pass the earlier
// ones too.
void CommonStorage::setPersonalDrawings(const std::string& shapeName, const std::string& text) {
    const std::string key = kKeyPersonalDrawingsPrefix + shapeName;
    writeString(key.c_str(), text);
}
