// File lookup: where the game's content is found on disk.
// Owns: the resource root, the ordered search paths, the name -> full path cache and the
// once-per-name "not found" report. Does not own: what the files mean (textures, packs, fonts
// and sounds are read by their own loaders) or writable data (the key/value store keeps that).
//
// A name is looked for in every search path in order, then in the resource root itself; the
// first existing file wins. Relative search paths are taken under the resource root. Absolute
// names are used as they are. Main thread only.
#pragma once

#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace bw {

class FileUtils {
  public:
    FileUtils() = default;
    FileUtils(const FileUtils&) = delete;
    FileUtils& operator=(const FileUtils&) = delete;

    // The process-wide instance the engine's loaders use.
    static FileUtils* getInstance();

    // The folder that relative search paths and bare names are taken under; "" means the
    // working directory. Clears the lookup cache.
    void setResourceRoot(const std::string& folder);
    const std::string& getResourceRoot() const { return root_; }

    // Replaces the search paths (folders, tried in this order). Clears the lookup cache.
    void setSearchPaths(const std::vector<std::string>& paths);
    void addSearchPath(const std::string& path, bool front = false);
    const std::vector<std::string>& getSearchPaths() const { return searchPaths_; }

    // The full path of the first existing regular file called `filename` along the search
    // paths, or "" when there is none (logged once per name, with the folders tried).
    std::string fullPathForFilename(const std::string& filename) const;

    // The full path of `filename` in the folder that holds `relativeTo` (a texture named
    // inside a pack), or "" when that file does not exist.
    std::string fullPathFromRelativeFile(const std::string& filename,
                                         const std::string& relativeTo) const;

    // Whether a regular file exists at this path (no search).
    static bool isFileExist(const std::string& path);

    // The whole file, looked up by name; nullopt when it cannot be found or read.
    std::optional<std::string> readFile(const std::string& filename) const;
    // Reads a file at an exact path (no search, no report); nullopt when it cannot be read.
    static std::optional<std::string> readFileAtPath(const std::string& path);

    // Forgets cached lookups and which missing names were already reported.
    void purgeCache();

  private:
    std::string resolveFolder(const std::string& folder) const;

    std::string root_;
    std::vector<std::string> searchPaths_;
    mutable std::unordered_map<std::string, std::string> cache_;
    mutable std::unordered_set<std::string> reported_;
};

}  // namespace bw
