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
// The data folders are a plain setting here until the engine's storage module owns the app's
// folders: by default the read-only data folder is "assets" under the working directory and
// the persistent one "$XDG_DATA_HOME/kart" (or "~/.local/share/kart"). Nothing creates them.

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

    // ---- the app's folders ----
    static void setDataFolders(std::string dataFolder, std::string persistentDataFolder);
    // Back to the defaults above.
    static void resetDataFolders();
    static const std::string& dataFolder();
    static const std::string& persistentDataFolder();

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
