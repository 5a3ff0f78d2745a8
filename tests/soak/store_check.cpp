// store_check: what a data folder holds, as one JSON line, for the crash and soak drivers.
// It reads the store file the way the game loads it (the store's own parser), checks every key
// it finds against the key the game names (its type, and for the saved game that both texts
// decode with the game's codec, no record left out), and counts the files next to it: write
// files a kill left behind and files moved aside as unreadable. It never writes or moves
// anything and takes no lock, so it may look at a folder a game is using.
//
//   store_check FOLDER       the folder's store
//   store_check --file PATH  whether PATH parses as a store file, and its values
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "engine/FileStore.h"
#include "gameplay/GameSaveCodec.h"

namespace {

enum class Kind { Bool, Int, String };

// The keys the game keeps, and their types.
std::optional<Kind> kindOfKey(const std::string& key) {
    static const std::map<std::string, Kind> fixed = {
        {"config_sound", Kind::Bool},
        {"config_music", Kind::Bool},
        {"config_vibration", Kind::Bool},
        {"promo_gemtide", Kind::Bool},
        {"game_sword_last_selected_level", Kind::Int},
        {"game_sword_last_selected_weapon", Kind::Int},
        {"game_sword_best_level", Kind::Int},
        {"game_sword_gold", Kind::Int},
        {"game_sword_plus_point_selection", Kind::Int},
        {"game_sword_save_status", Kind::Bool},
        {"game_sword_element_data", Kind::String},
        {"game_sword_others_data", Kind::String},
        {"kept_leaderboard", Kind::String},
        {"kept_achievements", Kind::String},
        {"game_sword_first_stroke_done", Kind::Bool},
    };
    if (auto it = fixed.find(key); it != fixed.end()) return it->second;
    const auto startsWith = [&key](const std::string& prefix) {
        return key.size() > prefix.size() && key.compare(0, prefix.size(), prefix) == 0;
    };
    if (startsWith("game_sword_lock_info_")) return Kind::Bool;
    if (startsWith("practice_drawn_") || startsWith("practice_right_")) return Kind::Int;
    if (startsWith("personal_drawings_")) return Kind::String;
    return std::nullopt;
}

std::string quoted(const std::string& text) {
    std::string out = "\"";
    for (unsigned char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20 || c >= 0x7f) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04x", c);
            out += escape;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + "\"";
}

std::optional<std::string> readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The values as a JSON object's members, with a problem for every key the game does not name
// or that holds the wrong type.
std::string valuesAsJson(const std::map<std::string, bw::MemoryStore::Value>& values,
                         std::vector<std::string>& problems) {
    std::string valuesJson;
    for (const auto& [key, value] : values) {
        const std::optional<Kind> kind = kindOfKey(key);
        if (!kind) {
            problems.push_back("unknown key " + key);
            continue;
        }
        if (!valuesJson.empty()) valuesJson += ", ";
        valuesJson += quoted(key) + ": ";
        if (const bool* b = std::get_if<bool>(&value)) {
            valuesJson += *b ? "true" : "false";
            if (*kind != Kind::Bool) problems.push_back(key + " holds a bool");
        } else if (const int* i = std::get_if<int>(&value)) {
            valuesJson += std::to_string(*i);
            if (*kind != Kind::Int) problems.push_back(key + " holds an int");
        } else {
            const std::string& s = std::get<std::string>(value);
            valuesJson += quoted(s);
            if (*kind != Kind::String) problems.push_back(key + " holds a string");
        }
    }
    return valuesJson;
}

int checkFile(const std::string& path) {
    std::map<std::string, bw::MemoryStore::Value> values;
    std::string error;
    const std::optional<std::string> bytes = readFile(path);
    const bool parses = bytes && bw::FileStore::parse(*bytes, values, &error);
    std::vector<std::string> problems;
    const std::string valuesJson = valuesAsJson(values, problems);
    std::printf("{\"parses\": %s, \"error\": %s, \"values\": {%s}}\n", parses ? "true" : "false",
                quoted(bytes ? error : "cannot be read").c_str(), valuesJson.c_str());
    return 0;
}

int checkFolder(const std::string& folder) {
    const std::string path = folder + "/store.txt";
    std::vector<std::string> problems;
    std::string valuesJson;
    bool present = false, parses = false;
    int elements = 0, dropped = 0;

    std::map<std::string, bw::MemoryStore::Value> values;
    if (const std::optional<std::string> bytes = readFile(path)) {
        present = true;
        std::string error;
        parses = bw::FileStore::parse(*bytes, values, &error);
        if (!parses) problems.push_back("store.txt does not load: " + error);
    }
    valuesJson = valuesAsJson(values, problems);
    auto text = [&](const std::string& key) -> std::string {
        auto it = values.find(key);
        const std::string* s = it == values.end() ? nullptr : std::get_if<std::string>(&it->second);
        return s ? *s : std::string();
    };
    // An empty game values text is the state before the first save; anything else must be a
    // whole game, and every element record a whole element.
    const std::string others = text("game_sword_others_data");
    if (!others.empty() && !GameSaveCodec::decodeOthers(others))
        problems.push_back("the saved game values do not decode");
    elements = static_cast<int>(
        GameSaveCodec::decodeElements(text("game_sword_element_data"), &dropped).size());
    if (dropped > 0)
        problems.push_back(std::to_string(dropped) + " saved element record(s) do not decode");

    int tempFiles = 0;
    std::vector<std::string> unreadable;
    std::error_code ec;
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end;
         it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.rfind("store.txt.tmp", 0) == 0) ++tempFiles;
        if (name.rfind("store.txt.unreadable-", 0) == 0) unreadable.push_back(name);
    }

    std::string problemsJson, unreadableJson;
    for (const std::string& p : problems)
        problemsJson += (problemsJson.empty() ? "" : ", ") + quoted(p);
    for (const std::string& u : unreadable)
        unreadableJson += (unreadableJson.empty() ? "" : ", ") + quoted(u);
    std::printf(
        "{\"present\": %s, \"parses\": %s, \"values\": {%s}, \"elements\": %d, "
        "\"temp_files\": %d, \"unreadable\": [%s], \"problems\": [%s]}\n",
        present ? "true" : "false", parses ? "true" : "false", valuesJson.c_str(), elements,
        tempFiles, unreadableJson.c_str(), problemsJson.c_str());
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::string(argv[1]) == "--file") return checkFile(argv[2]);
    if (argc == 2 && argv[1][0] != '-') return checkFolder(argv[1]);
    std::fprintf(stderr, "usage: store_check FOLDER | store_check --file PATH\n");
    return 2;
}
