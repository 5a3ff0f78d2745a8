// CommonStorage: the one gate to the persistent key/value store. It names every key the game
// keeps between runs (sound and music switches, the promotion flag, gold, best level, the last
// weapon-selection choices, the level-up point step, one unlock flag per weapon, the saved game)
// with its type and its default. Setters write through at once (write, then flush). Nothing is
// cached here: every call goes to the store the engine has installed, so every getter sees the
// last write. It does not know what the values mean; the screens and the manager do.
#pragma once

#include <string>

class CommonStorage {
  public:
    // Created on first use; lives for the whole process.
    static CommonStorage* sharedStorage();

    bool getSound() const;
    void setSound(bool on);
    bool getMusic() const;
    void setMusic(bool on);
    bool getVibration() const;
    void setVibration(bool on);
    bool getPromo() const;
    void setPromo(bool shown);

    int getSaveLastSelectedLevel() const;
    void setSaveLastSelectedLevel(int level);
    int getSaveLastSelectedWeapon() const;
    void setSaveLastSelectedWeapon(int weaponType);
    int getBestLevel() const;
    void setBestLevel(int level);
    int getGold() const;
    void setGold(int gold);
    int getPlusPointSelection() const;
    void setPlusPointSelection(int step);

    // weaponKey is GameWeapon::getWeaponNameForSave(); one flag per weapon.
    bool getWeaponLockInfo(const std::string& weaponKey) const;
    void setWeaponLockInfo(const std::string& weaponKey, bool unlocked);
    // The full key a weapon's flag lives under.
    static std::string weaponLockKey(const std::string& weaponKey);

    bool getSaveStatus() const;
    void setSaveStatus(bool saved);
    std::string getSaveElementData() const;
    void setSaveElementData(const std::string& text);
    std::string getSaveOthersData() const;
    void setSaveOthersData(const std::string& text);

    // Whether any stroke was ever finished in a game (the first game's guidance shows until then).
    bool getFirstStrokeDone() const;
    void setFirstStrokeDone(bool done);

    // Practice, per shape name ("c" ... "star"): strokes drawn for it and how many were read right.
    int getPracticeDrawn(const std::string& shapeName) const;
    int getPracticeRight(const std::string& shapeName) const;
    // Both counts in one write.
    void setPracticeTally(const std::string& shapeName, int right, int drawn);

    // The player's own drawings of a shape, in their stored text (GamePersonalDrawings reads it).
    std::string getPersonalDrawings(const std::string& shapeName) const;
    void setPersonalDrawings(const std::string& shapeName, const std::string& text);

    // Key names, as they stand in the store.
    static constexpr const char* kKeySound = "config_sound";
    static constexpr const char* kKeyMusic = "config_music";
    static constexpr const char* kKeyVibration = "config_vibration";
    static constexpr const char* kKeyPromo = "promo_gemtide";
    static constexpr const char* kKeyLastSelectedLevel = "game_sword_last_selected_level";
    static constexpr const char* kKeyLastSelectedWeapon = "game_sword_last_selected_weapon";
    static constexpr const char* kKeyBestLevel = "game_sword_best_level";
    static constexpr const char* kKeyGold = "game_sword_gold";
    static constexpr const char* kKeyPlusPointSelection = "game_sword_plus_point_selection";
    static constexpr const char* kKeyLockInfoPrefix = "game_sword_lock_info_";
    static constexpr const char* kKeySaveStatus = "game_sword_save_status";
    static constexpr const char* kKeyElementData = "game_sword_element_data";
    static constexpr const char* kKeyOthersData = "game_sword_others_data";
    static constexpr const char* kKeyFirstStrokeDone = "game_sword_first_stroke_done";
    static constexpr const char* kKeyPracticeDrawnPrefix = "practice_drawn_";
    static constexpr const char* kKeyPracticeRightPrefix = "practice_right_";
    static constexpr const char* kKeyPersonalDrawingsPrefix = "personal_drawings_";

    // Within one, the setters' writes reach the store's file together, in one write, when the
    // outermost one ends (the saved game's three texts, so a crash never keeps half of a save).
    class WriteTogether {
      public:
        WriteTogether();
        ~WriteTogether();
        WriteTogether(const WriteTogether&) = delete;
        WriteTogether& operator=(const WriteTogether&) = delete;
    };

  private:
    CommonStorage() = default;

    void writeBool(const char* key, bool value);
    void writeInt(const char* key, int value);
    void writeString(const char* key, const std::string& value);
    void flush(const char* key);

    static CommonStorage* m_myStorage;
    static int togetherDepth_;
    static std::string pendingKeys_;  // what the deferred write holds, for its log line
};
