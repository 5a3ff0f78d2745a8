/*
 * Turns file names into full paths on disk and reads whole files. A lookup returns an existing
 * absolute path unchanged; any other name goes to the cache first and then through the search
 * folders, ending with the root. Hits are cached and misses are not, so the cache and the set of
 * reported names are mutable members that const lookups fill. Both depend on the current root and
 * search paths, which is why every setter that changes those also purges them. readFile joins the
 * two halves: the search gives a path, and readFileAtPath loads it.
 */
#include "engine/FileUtils.h"

#include <sys/stat.h>

#include <cstdio>

#include "engine/Log.h"

namespace bw {

namespace {
std::string joinPath(const std::string& folder, const std::string& name) {
    // An empty folder adds no slash, since "/" + name would point at the filesystem root instead
    // of the working directory.
    if (folder.empty()) return name;
    if (folder.back() == '/') return folder + name;
    return folder + "/" + name;
}

bool isAbsolute(const std::string& path) {
    return !path.empty() && path.front() == '/';
}
}  // namespace

FileUtils* FileUtils::getInstance() {
    static FileUtils instance;
    return &instance;
}

void FileUtils::setResourceRoot(const std::string& folder) {
    root_ = folder;
    purgeCache();
}

void FileUtils::setSearchPaths(const std::vector<std::string>& paths) {
    searchPaths_ = paths;
    purgeCache();
}

void FileUtils::addSearchPath(const std::string& path, bool front) {
    if (front) {
        searchPaths_.insert(searchPaths_.begin(), path);
    } else {
        searchPaths_.push_back(path);
    }
    purgeCache();
}

void FileUtils::purgeCache() {
    cache_.clear();
    reported_.clear();
}

std::string FileUtils::resolveFolder(const std::string& folder) const {
    if (isAbsolute(folder)) return folder;
    return joinPath(root_, folder);
}

bool FileUtils::isFileExist(const std::string& path) {
    // stat follows symbolic links, so a link to a regular file counts, while a folder of that name
    // does not.
    struct stat st {};
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::string FileUtils::fullPathForFilename(const std::string& filename) const {
    if (filename.empty()) return {};
    if (isAbsolute(filename)) {
        if (isFileExist(filename)) return filename;
        if (reported_.insert(filename).second)
            logMessage("file not found: %s (an absolute path, nothing searched)", filename.c_str());
        return {};
    }
    // A hit is returned without another stat, so a file deleted after its first lookup still
    // resolves until purgeCache runs.
    if (const auto it = cache_.find(filename); it != cache_.end()) return it->second;

    std::vector<std::string> tried;
    tried.reserve(searchPaths_.size() + 1);
    for (const auto& path : searchPaths_) tried.push_back(resolveFolder(path));
    // With root "res" and search path "hd", "a.png" is tried as "res/hd/a.png" and then
    // "res/a.png".
    tried.push_back(root_);
    for (const auto& folder : tried) {
        std::string candidate = joinPath(folder, filename);
        if (isFileExist(candidate)) {
            cache_.emplace(filename, candidate);
            return candidate;
        }
    }

    // Not cached: the file may appear later (a download, a test writing it), and a miss costs
    // only a few stat calls. The report, though, is made once per name.
    if (reported_.insert(filename).second) {
        std::string list;
        for (const auto& folder : tried) {
            if (!list.empty()) list += ", ";
            list += folder.empty() ? std::string(".") : folder;
        }
        logMessage("file not found: %s (searched: %s)", filename.c_str(), list.c_str());
    }
    return {};
}

std::string FileUtils::fullPathFromRelativeFile(const std::string& filename,
                                                const std::string& relativeTo) const {
    if (filename.empty()) return {};
    if (isAbsolute(filename)) return isFileExist(filename) ? filename : std::string();
    const auto slash = relativeTo.rfind('/');
    const std::string folder =
        slash == std::string::npos ? std::string() : relativeTo.substr(0, slash + 1);
    // The kept slash makes this a plain concatenation: "packs/ui.plist" and "ui.png" give
    // "packs/ui.png". relativeTo is not searched for, so it has to be a resolved path already.
    std::string candidate = folder + filename;
    return isFileExist(candidate) ? candidate : std::string();
}

std::optional<std::string> FileUtils::readFileAtPath(const std::string& path) {
    if (!isFileExist(path)) return std::nullopt;
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return std::nullopt;
    std::string data;
    char buffer[64 * 1024];
    std::size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) data.append(buffer, n);
    // fread returns 0 both at the end and on an error, so ferror tells them apart, and it must be
    // asked before the file is closed. An empty file is a success and gives an empty string.
    const bool failed = std::ferror(file) != 0;
    std::fclose(file);
    if (failed) return std::nullopt;
    return data;
}

std::optional<std::string> FileUtils::readFile(const std::string& filename) const {
    const std::string path = fullPathForFilename(filename);
    if (path.empty()) return std::nullopt;
    auto data = readFileAtPath(path);
    // Logged on every failed read, unlike a missing name, which the lookup has already reported
    // once.
    if (!data) logMessage("file could not be read: %s", path.c_str());
    return data;
}

}  // namespace bw
