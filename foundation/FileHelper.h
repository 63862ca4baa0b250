#pragma once
// Paths in the app's folders and whole text files.
//
//   const std::string path = FileHelper::makePersistentDataPath("ghost.json");
//   FileHelper::writeJson(path, ghost, false);
//   std::optional<Ghost> back = FileHelper::readJson<Ghost>(path);
//
// File errors never leave FileHelper: they are logged through Logx::exception and give no
// result (reads) or nothing (writes). Every path or name argument is asserted not to be empty.
//
// The folders are the app's own (engine::AppFolders): the read-only data folder is its asset
// folder and the persistent one its persistent data folder, which is created when first asked
// for. Setting them here sets them there, for the whole app.

#include "foundation/JsonHelper.h"

#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace KorvaneHelper {

class FileHelper {
public:
    FileHelper() = delete;

    // ---- the app's folders (engine::AppFolders) ----
    static void setDataFolders(std::string dataFolder, std::string persistentDataFolder);
    // Back to the app's default folders.
    static void resetDataFolders();
    static std::string dataFolder();
    static std::string persistentDataFolder();

    // ---- paths ----

    // The two parts joined with the path separator; an absolute second part replaces the first.
    static std::string combine(std::string_view path1, std::string_view path2);
    // The name in the read-only data folder.
    static std::string makeDataPath(std::string_view filename);
    // The name in the folder above the data folder.
    static std::string makeProjectPath(std::string_view filename);
    // The name in the persistent (writable, kept across runs) data folder.
    static std::string makePersistentDataPath(std::string_view filename);

    // The names of the files directly in the folder, in the order the file system lists them,
    // without their folder and, when `withoutExtension` is true, without their extension.
    // Files whose extension, with its leading dot (".txt"), is in `exceptExtentions` are left
    // out. An unreadable folder is logged and gives no names.
    static std::vector<std::string> getFiles(std::string_view path, bool withoutExtension,
                                             const std::set<std::string>& exceptExtentions = {});

    // ---- text files (UTF-8) ----

    // The whole text of the file, a leading byte-order mark dropped; none on any error.
    static std::optional<std::string> readStream(std::string_view path);
    // Creates or overwrites the file with the text, without a byte-order mark.
    static void writeStream(std::string_view path, std::string_view data);

    template <class T>
    static void writeJson(std::string_view path, const T& obj, bool isPrettyPrint) {
        writeStream(path, JsonHelper::toJson(obj, isPrettyPrint));
    }

    // The record of the file; none when the file is missing or unreadable or the text gives none.
    template <class T>
    static std::optional<T> readJson(std::string_view path) {
        const std::optional<std::string> text = readStream(path);
        if (!text) return std::nullopt;
        return JsonHelper::fromJson<T>(*text);
    }
};

}  // namespace KorvaneHelper
