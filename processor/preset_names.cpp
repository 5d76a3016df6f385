#include "processor/preset_manager.h"

#include "processor/strict_utf8.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <filesystem>
#include <set>
#include <vector>

namespace
{
constexpr int maxPresetNameLength = 64;

const juce::String invalidNameError ("Preset name is invalid.");
const juce::String reservedNameError ("Preset name is reserved on Windows.");
const juce::String escapingNameError ("Preset name must stay inside the presets folder.");

// Most file systems take at most 255 bytes for one name (Windows counts UTF-16
// units, of which a name never has more than it has UTF-8 bytes).
constexpr size_t maxFileNameBytes = 255;

// What a save adds to the preset's name for the temporary file it writes
// beside it first (longer than the ".bre" of the preset file itself).
const size_t longestAddedToSavedNameBytes = std::strlen (temporaryPresetMarker) + maxTemporaryPresetHexDigits
                                            + std::strlen (temporaryPresetExtension);

std::filesystem::path toPath (const juce::File& file)
{
   #if JUCE_WINDOWS
    return std::filesystem::path (file.getFullPathName().toWideCharPointer());
   #else
    return std::filesystem::path (file.getFullPathName().toStdString());
   #endif
}

#if JUCE_WINDOWS
// UTF-16 from the file system may hold surrogates that are not in pairs.
bool isWellFormedUtf16 (const std::wstring& text) noexcept
{
    for (size_t i = 0; i < text.size(); ++i)
    {
        const auto unit = static_cast<unsigned> (text[i]);

        if (unit >= 0xdc00 && unit <= 0xdfff)
            return false;

        if (unit >= 0xd800 && unit <= 0xdbff)
        {
            const auto next = i + 1 < text.size() ? static_cast<unsigned> (text[i + 1]) : 0u;

            if (next < 0xdc00 || next > 0xdfff)
                return false;

            ++i;
        }
    }

    return true;
}
#endif

// A path from the file system as the framework's file, or an empty file when
// its bytes are not strict UTF-8: the framework's conversion trusts its input
// and writes past its buffer on an overlong form.
juce::File fromPath (const std::filesystem::path& path)
{
    const auto& native = path.native();

   #if JUCE_WINDOWS
    const auto fullPath = isWellFormedUtf16 (native) ? juce::String (native.c_str()) : juce::String();
   #else
    const auto fullPath = stringFromStrictUtf8 (native.data(), native.size());
   #endif

    return fullPath.isEmpty() ? juce::File() : juce::File (fullPath);
}

// The file's path with every symbolic link in its existing part resolved;
// empty when it cannot be resolved (a link loop, for one).
juce::File realPathOf (const juce::File& file)
{
    if (file.getFullPathName().isEmpty())
        return {};

    std::error_code error;
    const auto resolved = std::filesystem::weakly_canonical (toPath (file), error);

    if (error || resolved.empty())
        return {};

    return fromPath (resolved);
}

bool isAtOrBelow (const juce::File& realFile, const juce::File& realFolder)
{
    return realFile.getFullPathName().isNotEmpty() && realFolder.getFullPathName().isNotEmpty()
           && (realFile == realFolder || realFile.isAChildOf (realFolder));
}

// Compares where the paths really lead, so links and odd spellings cannot
// carry a file out of the folder.
bool liesInside (const juce::File& file, const juce::File& folder)
{
    const auto realFolder = realPathOf (folder);
    const auto realFile = realPathOf (file);
    return realFile != realFolder && isAtOrBelow (realFile, realFolder);
}

// A name that stays below the folder it is joined to: relative, not starting
// with "~" (which the framework expands to a home folder), and without empty,
// "." or ".." components.
bool isContainedName (const juce::String& name)
{
    if (name.isEmpty() || name.startsWithChar ('~') || juce::File::isAbsolutePath (name))
        return false;

   #if JUCE_WINDOWS
    if (name.containsChar ('\\'))
        return false;
   #endif

    int start = 0;

    for (;;)
    {
        const auto end = name.indexOfChar (start, '/');
        const auto part = name.substring (start, end < 0 ? name.length() : end).trim();

        if (part.isEmpty() || part == "." || part == "..")
            return false;

        if (end < 0)
            return true;

        start = end + 1;
    }
}

// Whether every name a save of this preset gives the file system fits: each of
// its folders, the preset file and the temporary file.
bool fitsFileSystem (const juce::String& name)
{
    const auto leafStart = name.lastIndexOfChar ('/') + 1;

    for (int start = 0; start < leafStart;)
    {
        const auto end = name.indexOfChar (start, '/');

        if (name.substring (start, end).getNumBytesAsUTF8() > maxFileNameBytes)
            return false;

        start = end + 1;
    }

    return name.substring (leafStart).getNumBytesAsUTF8() + longestAddedToSavedNameBytes <= maxFileNameBytes;
}

// A typed name as code points, so cleaning it is one pass and each later
// step (trimming, dropping trailing dots, the length cut) moves an index
// instead of building a new string.
using CodePoints = std::vector<juce::juce_wchar>;

struct NameSpan
{
    size_t begin = 0, end = 0;

    size_t size() const noexcept { return end - begin; }
};

bool isForbiddenNameCharacter (juce::juce_wchar c)
{
    return c < 32 || c == '"' || c == '*' || c == '/' || c == ':' || c == '<' || c == '>' || c == '?' || c == '\\'
           || c == '|';
}

// Every forbidden character becomes a space and every run of spaces one space.
CodePoints cleanedCodePoints (const juce::String& name)
{
    CodePoints cleaned;
    cleaned.reserve (static_cast<size_t> (name.length()));

    for (auto p = name.getCharPointer(); ! p.isEmpty(); ++p)
    {
        const auto c = isForbiddenNameCharacter (*p) ? juce::juce_wchar (' ') : *p;

        if (c != ' ' || cleaned.empty() || cleaned.back() != ' ')
            cleaned.push_back (c);
    }

    return cleaned;
}

NameSpan trimmed (const CodePoints& name, NameSpan span)
{
    while (span.begin < span.end && juce::CharacterFunctions::isWhitespace (name[span.begin]))
        ++span.begin;

    while (span.end > span.begin && juce::CharacterFunctions::isWhitespace (name[span.end - 1]))
        --span.end;

    return span;
}

// Windows drops trailing dots and spaces from file names, so a name that ends
// in them would not name the file it was saved as.
NameSpan withoutTrailingDotsAndSpaces (const CodePoints& name, NameSpan span)
{
    span = trimmed (name, span);

    while (span.end > span.begin && (name[span.end - 1] == '.' || name[span.end - 1] == ' '))
        --span.end;

    return trimmed (name, span);
}

juce::String toString (const CodePoints& name, NameSpan span)
{
    return { juce::CharPointer_UTF32 (name.data() + span.begin), juce::CharPointer_UTF32 (name.data() + span.end) };
}

// Empty, "." or "..", or starting with "~" (which the framework's paths read
// as a home folder).
bool isUnusableName (const CodePoints& name, NameSpan span)
{
    if (span.size() == 0)
        return true;

    const bool isBareDots = span.size() <= 2 && name[span.begin] == '.' && name[span.end - 1] == '.';
    return isBareDots || name[span.begin] == '~';
}

// The decimal number at the start of the text as C's atoi reads it, kept
// within a small range (only 1 to 9 matters to the caller).
int readLeadingInteger (const juce::String& text)
{
    auto p = text.getCharPointer().findEndOfWhitespace();
    bool negative = false;

    if (*p == '-' || *p == '+')
    {
        negative = *p == '-';
        ++p;
    }

    int value = 0;

    for (; juce::CharacterFunctions::isDigit (*p); ++p)
        value = juce::jmin (value * 10 + static_cast<int> (*p - '0'), 1000);

    return negative ? -value : value;
}
} // namespace

//==============================================================================
bool PresetManager::isRegularFile (const juce::File& file)
{
    if (file.getFullPathName().isEmpty())
        return false;

    std::error_code error;
    return std::filesystem::is_regular_file (toPath (file), error) && ! error;
}

bool PresetManager::hasPresetExtension (const juce::String& fileName)
{
    return fileName.endsWithIgnoreCase (presetExtension);
}

// Cut before the last ".bre" in any case; a name without one stays whole.
juce::String PresetManager::withoutPresetExtension (const juce::String& name)
{
    const auto extensionStart = name.lastIndexOfIgnoreCase (presetExtension);
    return extensionStart >= 0 ? name.substring (0, extensionStart) : name;
}

template <typename Callback>
void PresetManager::forEachEntryIn (const juce::File& folder, Callback&& callback) const
{
    ++folderListings;

    namespace fs = std::filesystem;
    std::error_code error;

    for (fs::directory_iterator entries (toPath (folder), fs::directory_options::skip_permission_denied, error);
         ! error && entries != fs::directory_iterator(); entries.increment (error))
    {
        // The folder's own path was checked when it was entered, so this
        // checks the entry's name.
        if (const auto file = fromPath (entries->path()); file != juce::File())
            callback (*entries, file);
    }
}

// The file of a preset name below a folder: an existing file whose extension
// differs only in case when there is one, otherwise the ".bre" file.
juce::File PresetManager::presetFileIn (const juce::File& folder, const juce::String& name) const
{
    const auto file = folder.getChildFile (name + presetExtension);

    if (isRegularFile (file) || ! file.getParentDirectory().isDirectory())
        return file;

    const auto fileName = file.getFileName();
    const auto stem = fileName.dropLastCharacters (juce::String (presetExtension).length());
    juce::File found;

    forEachEntryIn (file.getParentDirectory(), [&] (const std::filesystem::directory_entry& entry, const juce::File& candidate)
    {
        const auto candidateName = candidate.getFileName();
        std::error_code error;

        if (found == juce::File() && candidateName.length() == fileName.length() && candidateName.startsWith (stem)
            && hasPresetExtension (candidateName) && entry.is_regular_file (error))
            found = candidate;
    });

    return found != juce::File() ? found : file;
}

//==============================================================================
std::vector<PresetManager::ListedPreset> PresetManager::listPresetFiles() const
{
    std::vector<ListedPreset> presets;

    if (presetsRoot.getFullPathName().isEmpty() || ! presetsRoot.isDirectory())
        return presets;

    const auto realRoot = realPathOf (presetsRoot);

    // Every real folder is walked once. Folders reached through links come
    // after all others, so a folder is listed under its own path when it has
    // one, and a link loop ends as soon as it comes back to a known folder.
    std::set<juce::String> visited;
    std::deque<juce::File> folders { presetsRoot };
    std::deque<juce::File> linkedFolders;

    while (! folders.empty() || ! linkedFolders.empty())
    {
        if (folders.empty())
            std::swap (folders, linkedFolders);

        const auto folder = folders.front();
        folders.pop_front();

        const auto realFolder = realPathOf (folder);

        if (! isAtOrBelow (realFolder, realRoot) || ! visited.insert (realFolder.getFullPathName()).second)
            continue;

        // A preset is named by its path, which a slot can carry only up to
        // the bound on names; one nested deeper than that is not listed.
        const auto addIfNameable = [&presets, this] (const juce::File& file)
        {
            auto name = presetNameForFile (file);

            if (name.getNumBytesAsUTF8() <= static_cast<size_t> (maxPresetNameBytes))
                presets.push_back ({ std::move (name), file });
        };

        forEachEntryIn (folder, [&] (const std::filesystem::directory_entry& entry, const juce::File& file)
        {
            // A file that is no link lies where its folder really is, inside
            // the root; one that is a link may lead anywhere.
            std::error_code error;

            if (entry.is_directory (error))
                (entry.is_symlink (error) ? linkedFolders : folders).push_back (file);
            else if (hasPresetExtension (file.getFileName()) && entry.is_regular_file (error)
                     && (! entry.is_symlink (error) || isAtOrBelow (realPathOf (file), realRoot)))
                addIfNameable (file);
        });
    }

    std::sort (presets.begin(), presets.end(),
               [] (const ListedPreset& a, const ListedPreset& b) { return a.name.compareIgnoreCase (b.name) < 0; });
    return presets;
}

juce::StringArray PresetManager::listPresets() const
{
    juce::StringArray names;

    for (const auto& preset : listPresetFiles())
        names.add (preset.name);

    return names;
}

juce::File PresetManager::getUserPresetFile (const juce::String& name) const
{
    const auto n = name.trim();

    if (userDir.getFullPathName().isEmpty() || ! isContainedName (n))
        return {};

    const auto file = presetFileIn (userDir, n);
    return liesInside (file, userDir) ? file : juce::File();
}

juce::File PresetManager::resolvePresetFile (const juce::String& name) const
{
    auto n = name.trim().replace ("\\", "/");

    if (hasPresetExtension (n))
        n = withoutPresetExtension (n).trim();

    if (presetsRoot.getFullPathName().isEmpty() || ! isContainedName (n))
        return {};

    auto file = presetFileIn (presetsRoot, n);

    // A plain name is a User preset before a Factory one; a file stored straight
    // in the root (listed under "User Presets") comes last.
    if (! n.containsChar ('/'))
    {
        const auto rootFile = file;
        file = presetFileIn (userDir, n);

        if (! isRegularFile (file))
        {
            if (const auto factoryFile = presetFileIn (factoryDir, n); isRegularFile (factoryFile))
                file = factoryFile;
            else if (isRegularFile (rootFile))
                file = rootFile;
        }
    }

    return liesInside (file, presetsRoot) ? file : juce::File();
}

juce::String PresetManager::sanitisePresetName (const juce::String& input, juce::String& error)
{
    error = {};
    auto s = input.trim();

    if (hasPresetExtension (s))
        s = s.dropLastCharacters (juce::String (presetExtension).length());

    const auto cleaned = cleanedCodePoints (s);
    auto span = withoutTrailingDotsAndSpaces (cleaned, { 0, cleaned.size() });

    if (isUnusableName (cleaned, span))
    {
        error = invalidNameError;
        return {};
    }

    if (isReservedDeviceName (toString (cleaned, span).toUpperCase()))
    {
        error = reservedNameError;
        return {};
    }

    if (span.size() > static_cast<size_t> (maxPresetNameLength))
        span = withoutTrailingDotsAndSpaces (cleaned, { span.begin, span.begin + static_cast<size_t> (maxPresetNameLength) });

    if (isUnusableName (cleaned, span))
    {
        error = invalidNameError;
        return {};
    }

    return toString (cleaned, span);
}

bool PresetManager::isReservedDeviceName (const juce::String& upperCaseName)
{
    if (upperCaseName == "CON" || upperCaseName == "PRN" || upperCaseName == "AUX" || upperCaseName == "NUL")
        return true;

    if (! upperCaseName.startsWith ("COM") && ! upperCaseName.startsWith ("LPT"))
        return false;

    const auto number = readLeadingInteger (upperCaseName.substring (3));
    return number >= 1 && number <= 9;
}

bool PresetManager::isAcceptablePresetName (const juce::String& name) noexcept
{
    const auto* raw = name.toRawUTF8();
    const auto bytes = std::strlen (raw);
    return bytes <= static_cast<size_t> (maxPresetNameBytes) && isStrictUtf8 (raw, bytes);
}

PresetResult PresetManager::saveUserPreset (const juce::String& name)
{
    const auto n = name.trim();

    if (n.isEmpty())
        return { PresetResult::invalidName, "Preset name cannot be empty." };

    if (n.startsWithIgnoreCase ("Factory/"))
        return { PresetResult::invalidName, "Cannot save into Factory." };

    if (! isContainedName (n))
        return { PresetResult::invalidName, escapingNameError };

    if (! fitsFileSystem (n))
        return { PresetResult::invalidName, presetNameTooLongError };

    // No User folder: the save reports the folder error.
    if (userDir.getFullPathName().isEmpty())
        return savePreset ({});

    const auto target = presetFileIn (userDir, n);

    if (! liesInside (target, userDir))
        return { PresetResult::invalidName, escapingNameError };

    const auto result = savePreset (target);

    if (result.code != PresetResult::ok)
        return result;

    if (target.getFullPathName().isEmpty() || ! target.existsAsFile() || target.getSize() < 1)
        return { PresetResult::commitError, "Preset file missing after save." };

    return {};
}
