/*
 * Covers how preset names become files and back: sanitisePresetName and isReservedDeviceName on
 * typed text, resolvePresetFile and getUserPresetFile on names, and listPresets on the folders. A
 * plain name resolves to User first, then Factory, then the presets root, and whatever resolves
 * must lie inside the root. Names that climb out, links that lead out or loop, files that are not
 * regular, and file names that are not UTF-8 are refused or passed over. Extensions match in any
 * case, and a file listed under a name is also the one saved over under that name. Length limits
 * come from the bound on names and from the file system's 255 bytes per name, and are checked
 * before anything is written.
 */
#include "preset_test_support.h"

#include <sys/stat.h>

using namespace preset_test;

using PresetNamesTest = PresetFixture;

TEST (PresetNameSanitising, CleansOrRefusesTypedNames)
{
    const juce::String letters70 = juce::String::repeatedString ("a", 70);
    const juce::String letters62 = juce::String::repeatedString ("b", 62);

    const struct
    {
        juce::String input, expected, error;
    } cases[] = {
        { "  My  Preset.BRE ", "My Preset", "" },
        { "a/b:c*d", "a b c d", "" },
        { "Lead...", "Lead", "" },
        { "... ", "", "Preset name is invalid." },
        { "..", "", "Preset name is invalid." },
        { "", "", "Preset name is invalid." },
        { "aux", "", "Preset name is reserved on Windows." },
        { "COM1 Bass", "", "Preset name is reserved on Windows." },
        { "COM10", "COM10", "" },
        { "word\tword", "word word", "" },
        { "q\"<>?\\|x", "q x", "" },
        { juce::String::fromUTF8 ("Gr\xc3\xbc\xc3\x9f\x7f"), juce::String::fromUTF8 ("Gr\xc3\xbc\xc3\x9f\x7f"), "" },
        { letters70, letters70.substring (0, 64), "" },
        { letters62 + " .more", letters62, "" },
        { "~zor-escape", "", "Preset name is invalid." },
        { "~/zor-escape", "", "Preset name is invalid." },
    };

    for (const auto& c : cases)
    {
        // error starts as "stale", so the cases that expect no error prove the function clears it.
        juce::String error = "stale";
        EXPECT_EQ (PresetManager::sanitisePresetName (c.input, error), c.expected) << c.input;
        EXPECT_EQ (error, c.error) << c.input;
    }
}

// Names pasted into the save dialog can be of any length: cleaning them is one
// pass over the text, whatever it holds.
TEST (PresetNameSanitising, VeryLongInputsGiveTheSameResults)
{
    // Each pattern is repeated a million times, and the results must match what a short input
    // gives. In the "words" case each "ab:" becomes "ab ", and the cut at 64 characters leaves 21
    // × "ab " (63 characters) plus "a".
    constexpr int million = 1000000;
    const auto many = [] (const char* text) { return juce::String::repeatedString (text, million); };

    const struct
    {
        const char* what;
        juce::String input, expected, error;
    } cases[] = {
        { "slashes", many ("/"), "", "Preset name is invalid." },
        { "slashes between words", "Bass" + many ("/") + "Lead", "Bass Lead", "" },
        { "letters", many ("a"), juce::String::repeatedString ("a", 64), "" },
        { "trailing dots", "Lead" + many ("."), "Lead", "" },
        { "dots and spaces", many (". "), "", "Preset name is invalid." },
        { "words", many ("ab:"), juce::String::repeatedString ("ab ", 21) + "a", "" },
    };

    for (const auto& c : cases)
    {
        juce::String error = "stale";
        EXPECT_EQ (PresetManager::sanitisePresetName (c.input, error), c.expected) << c.what;
        EXPECT_EQ (error, c.error) << c.what;
    }
}

TEST (PresetNameSanitising, ReservedDeviceNames)
{
    // Reserved: the bare names, and COM or LPT with one digit from 1 to 9, also written as "01",
    // after a space or '+', or followed by more words. Not reserved: no digit, 0, two digits, a
    // letter, '-', a longer word, or a digit run too long for any integer.
    for (const auto* name : { "CON", "PRN", "AUX", "NUL", "COM1", "LPT9", "COM01", "COM 7", "COM3 BASS", "LPT+2" })
        EXPECT_TRUE (PresetManager::isReservedDeviceName (name)) << name;

    for (const auto* name : { "COM", "COM0", "COM10", "COMA", "CON1", "LPT-1", "NULL", "COM99999999999999999999" })
        EXPECT_FALSE (PresetManager::isReservedDeviceName (name)) << name;
}

TEST_F (PresetNamesTest, ResolvesUserBeforeFactory)
{
    const auto userDefault = user ("Default.bre");
    const auto factoryDefault = factory ("Default.bre");

    // With only the factory file present, a plain name resolves to Factory; spaces around it and a
    // .bre extension are ignored.
    EXPECT_EQ (presets.resolvePresetFile ("Default"), factoryDefault);
    EXPECT_EQ (presets.resolvePresetFile (" Default.bre "), factoryDefault);

    ASSERT_TRUE (userDefault.replaceWithText (presetText ({})));
    // A User file of the same name comes first, while a Factory prefix, also written with a
    // backslash, still picks Factory.
    EXPECT_EQ (presets.resolvePresetFile ("Default"), userDefault);
    EXPECT_EQ (presets.resolvePresetFile ("Factory/Default"), factoryDefault);
    EXPECT_EQ (presets.resolvePresetFile ("Factory\\Default.bre"), factoryDefault);

    ASSERT_TRUE (userDefault.deleteFile());
    ASSERT_TRUE (factoryDefault.deleteFile());
    // When no file exists, a plain name falls to its User path, and a prefixed name resolves
    // without checking the disk.
    EXPECT_EQ (presets.resolvePresetFile ("Default"), userDefault) << "missing everywhere: the User file";
    EXPECT_EQ (presets.resolvePresetFile ("Factory/Default"), factoryDefault) << "named files need not exist";
    EXPECT_EQ (presets.resolvePresetFile ("Odd.BRE"), user ("Odd.bre")) << "the extension in any case";
    EXPECT_EQ (presets.getUserPresetFile ("  Bass/Lead "), user ("Bass/Lead.bre"));
}

// The preset menu lists a file stored straight in the root under its plain
// name; that name loads the file, unless User or Factory holds one too.
TEST_F (PresetNamesTest, APlainNameFallsBackToTheRootAfterUserAndFactory)
{
    // A .bre file straight in the root is listed under its bare name and resolves to itself; a
    // Factory file, and then a User file, of the same name take over in turn.
    const auto loose = presets.presetsRoot.getChildFile ("Loose.bre");
    ASSERT_TRUE (loose.replaceWithText (presetText ({})));
    ASSERT_TRUE (presets.listPresets().contains ("Loose"));
    EXPECT_EQ (presets.resolvePresetFile ("Loose"), loose);
    EXPECT_TRUE (presets.loadPresetFile (presets.resolvePresetFile ("Loose")));

    ASSERT_TRUE (factory ("Loose.bre").replaceWithText (presetText ({})));
    EXPECT_EQ (presets.resolvePresetFile ("Loose"), factory ("Loose.bre"));

    ASSERT_TRUE (user ("Loose.bre").replaceWithText (presetText ({})));
    EXPECT_EQ (presets.resolvePresetFile ("Loose"), user ("Loose.bre"));
}

// A FIFO (or any other file that is not a regular one) named like a preset would
// block whoever opens it until something writes to it.
TEST_F (PresetNamesTest, OnlyRegularFilesArePresets)
{
    // mkfifo puts a named pipe in each of the three places a plain name can resolve to.
    for (const auto& fifo : { user ("Pipe.bre"), factory ("Pipe.bre"), presets.presetsRoot.getChildFile ("Pipe.bre") })
        ASSERT_EQ (mkfifo (fifo.getFullPathName().toRawUTF8(), 0644), 0) << fifo.getFullPathName();

    for (const auto& name : presets.listPresets())
        EXPECT_FALSE (name.endsWith ("Pipe")) << name;

    for (const auto* name : { "Pipe", "User/Pipe", "Factory/Pipe", "pipe" })
    {
        // Whatever each spelling resolves to is not a regular file, and the load refuses it
        // without waiting on the pipe.
        const auto file = presets.resolvePresetFile (name);
        EXPECT_FALSE (PresetManager::isRegularFile (file)) << name;
        EXPECT_FALSE (presets.loadPresetFile (file)) << name;   // returns at once
    }

    // A User FIFO does not hide a real Factory preset of the same name.
    ASSERT_TRUE (factory ("Pipe.bre").deleteFile());
    // With a real preset in place of the Factory pipe, resolution passes over the User pipe and
    // finds the Factory file.
    ASSERT_TRUE (factory ("Pipe.bre").replaceWithText (presetText ({})));
    EXPECT_EQ (presets.resolvePresetFile ("Pipe"), factory ("Pipe.bre"));
    // A folder does not count as a regular file either.
    EXPECT_FALSE (PresetManager::isRegularFile (presets.userDir));
}

TEST_F (PresetNamesTest, ListsEveryPresetSortedIgnoringCase)
{
    // Any content is enough for listing: notes.txt is left out by its extension, Sub/c.bre is
    // listed by its path under User, and Loose.bre in the root by its bare name.
    ASSERT_TRUE (user ("a.bre").replaceWithText ("x"));
    ASSERT_TRUE (user ("B.bre").replaceWithText ("x"));
    ASSERT_TRUE (user ("Sub/c.bre").create().wasOk());
    ASSERT_TRUE (user ("notes.txt").replaceWithText ("x"));
    ASSERT_TRUE (presets.presetsRoot.getChildFile ("Loose.bre").replaceWithText ("x"));

    juce::StringArray expected { "Loose", "User/a", "User/B", "User/Sub/c" };
    for (const auto& f : presets.factoryDir.findChildFiles (juce::File::findFiles, false, "*.bre"))
        expected.add ("Factory/" + f.getFileNameWithoutExtension());
    // Sorted ignoring case, which is the order listPresets must give, so User/a comes before
    // User/B.
    expected.sort (true);

    const auto names = presets.listPresets();
    EXPECT_EQ (names, expected);
    // Factory entries sort before Loose and User, with three Factory names ahead of Default; the
    // total of 14 + 4 is the Factory folder's 14 files plus the four added here.
    EXPECT_EQ (names.indexOf ("Factory/Default"), 3) << "after the three Factory names before it";
    EXPECT_LT (names.indexOf ("Factory/Zorageddon"), names.indexOf ("User/a"));
    EXPECT_EQ (names.size(), 14 + 4);
}

// A slot carries a preset's name only up to the bound on names; a preset nested
// so deep that its name is longer is not listed.
TEST_F (PresetNamesTest, PresetsNamedPastTheBoundAreNotListed)
{
    const auto folder = juce::String::repeatedString ("f", 200);
    juce::String deep = folder + "/" + folder + "/" + folder + "/" + folder;
    // Four folders of 200 'f' joined by '/' take 803 bytes; with "User/" in front and "/" after,
    // the prefix is 809 bytes, and leafBytes is what remains of maxPresetNameBytes. The k file's
    // name fills the bound exactly and is listed; the l file is one byte over and is not.
    const auto leafBytes = PresetManager::maxPresetNameBytes - (int) ("User/" + deep + "/").getNumBytesAsUTF8();

    ASSERT_TRUE (user (deep + "/" + juce::String::repeatedString ("k", leafBytes) + ".bre").create().wasOk());
    ASSERT_TRUE (user (deep + "/" + juce::String::repeatedString ("l", leafBytes + 1) + ".bre").create().wasOk());

    const auto names = presets.listPresets();
    EXPECT_TRUE (names.contains ("User/" + deep + "/" + juce::String::repeatedString ("k", leafBytes)));
    EXPECT_FALSE (names.contains ("User/" + deep + "/" + juce::String::repeatedString ("l", leafBytes + 1)));
}

// A file copied from a system that wrote the extension in capitals is one
// preset under one name: listed, resolved, loaded and saved over as such.
TEST_F (PresetNamesTest, ExtensionInAnyCaseNamesOnePreset)
{
    // Files with .BRE and .Bre extensions are listed under User without extension, resolved from
    // any spelling, and loaded under the listed name.
    const auto lead = user ("Lead.BRE");
    const auto mixed = user ("Bass/Mixed.Bre");
    ASSERT_TRUE (writeText (lead, presetText (param ("zorDriveDb", "7.5"))));
    ASSERT_TRUE (mixed.create().wasOk());
    ASSERT_TRUE (writeText (mixed, presetText (param ("zorDriveDb", "3.25"))));

    const auto names = presets.listPresets();
    EXPECT_TRUE (names.contains ("User/Lead")) << names.joinIntoString (", ");
    EXPECT_TRUE (names.contains ("User/Bass/Mixed")) << names.joinIntoString (", ");

    // Compared by full path, so the match is the exact file on disk, with its own extension case.
    for (const auto* name : { "User/Lead", "Lead", "Lead.bre", " Lead.BRE ", "User/Lead.bRe" })
        EXPECT_EQ (presets.resolvePresetFile (name).getFullPathName(), lead.getFullPathName()) << name;

    EXPECT_EQ (presets.resolvePresetFile ("User/Bass/Mixed").getFullPathName(), mixed.getFullPathName());
    EXPECT_EQ (presets.getUserPresetFile ("Lead").getFullPathName(), lead.getFullPathName());

    // A load names the active slot after the file.
    const auto slotName = [this]
    {
        juce::String a, b;
        processor.getCurrentPresetNames (a, b);
        return a;
    };

    ASSERT_TRUE (presets.loadPresetFile (presets.resolvePresetFile ("User/Bass/Mixed")));
    EXPECT_EQ (slotName(), "User/Bass/Mixed");
    EXPECT_FLOAT_EQ (realValue (processor, ParamIDs::zorDriveDb), 3.25f);

    ASSERT_TRUE (presets.loadPresetFile (presets.resolvePresetFile ("Lead")));
    EXPECT_EQ (slotName(), "User/Lead");
    EXPECT_FLOAT_EQ (realValue (processor, ParamIDs::zorDriveDb), 7.5f);

    // Saving under the listed name replaces that file instead of adding a twin.
    setRealValue (processor, ParamIDs::zorDriveDb, 30.0f);
    // Saving as "Lead" must overwrite Lead.BRE: afterwards the list holds User/Lead once, and that
    // file contains 30.0.
    EXPECT_EQ (presets.saveUserPreset ("Lead").code, PresetResult::ok);
    const auto after = presets.listPresets();
    EXPECT_EQ (std::count (after.begin(), after.end(), juce::String ("User/Lead")), 1);
    EXPECT_TRUE (lead.loadFileAsString().contains ("value=\"30.0\"")) << lead.loadFileAsString();
}

TEST_F (PresetNamesTest, ListingSurvivesLinkLoopsAndSkipsLinksOutOfTheRoot)
{
    ASSERT_TRUE (user ("a.bre").replaceWithText ("x"));
    // The listing before any links exist; none of the links added below may change it.
    const auto before = presets.listPresets();

    const auto outside = juce::File::createTempFile ("zor-outside");
    ASSERT_TRUE (outside.getChildFile ("Outside.bre").create().wasOk());

    ASSERT_TRUE (user ("Sub").createDirectory().wasOk());
    // up points back at the root, which holds User and so up itself, forming a loop; Sub/self
    // points at User, its own ancestor; Sub/chain reaches User through self; out leads to a folder
    // outside the root that holds a preset.
    ASSERT_TRUE (presets.presetsRoot.createSymbolicLink (user ("up"), false));
    ASSERT_TRUE (presets.userDir.createSymbolicLink (user ("Sub/self"), false));
    ASSERT_TRUE (user ("Sub/self").createSymbolicLink (user ("Sub/chain"), false));
    ASSERT_TRUE (outside.createSymbolicLink (user ("out"), false));

    EXPECT_EQ (presets.listPresets(), before);
    // A name through out would leave the root and resolves to nothing; a name through up stays
    // inside the root and resolves to its path there.
    EXPECT_EQ (presets.resolvePresetFile ("User/out/Outside"), juce::File());
    EXPECT_EQ (presets.resolvePresetFile ("User/up/Factory/Default"), presets.presetsRoot.getChildFile ("User/up/Factory/Default.bre"))
        << "a link that stays inside the root is fine";

    outside.deleteRecursively();
}

TEST_F (PresetNamesTest, HostileNamesNeverLeaveThePresetsFolder)
{
    const auto home = juce::File ("~");
    const auto tmp = juce::File::getSpecialLocation (juce::File::tempDirectory);
    const auto outside = juce::File::createTempFile ("zor-link-target");
    ASSERT_TRUE (outside.createDirectory().wasOk());
    ASSERT_TRUE (outside.createSymbolicLink (user ("elsewhere"), false));

    // Snapshots of the factory Default, the home tree and the temp folder's zor-escape entries,
    // compared after all attempts to show that nothing was written outside.
    const auto factoryDefault = bytesOf (factory ("Default.bre"));
    const auto homeTree = treeOf (home);
    const auto tmpEntries = treeOf (tmp.getChildFile ("zor-escape"));

    // Parent steps, absolute paths, home shorthand, empty or dot segments, a trailing slash, and a
    // link out of the root are each refused by saveUserPreset with the same message, and
    // getUserPresetFile returns an empty File for them.
    const char* names[] = {
        "../Factory/Default", "x/../../Factory/Default", "/tmp/zor-escape", "~zor-escape", "~/zor-escape",
        "..",                 ".",                       "a//b",            "a/./b",       "elsewhere/x",
        "User/../../x",       "a/",
    };

    for (const auto* name : names)
    {
        const auto r = presets.saveUserPreset (name);
        EXPECT_EQ (r.code, PresetResult::invalidName) << name;
        EXPECT_EQ (r.message, "Preset name must stay inside the presets folder.") << name;
        EXPECT_EQ (presets.getUserPresetFile (name), juce::File()) << name;

        // resolvePresetFile may still return a path for some of these names, but only one inside
        // the root.
        const auto resolved = presets.resolvePresetFile (name);
        EXPECT_TRUE (resolved == juce::File() || resolved.isAChildOf (presets.presetsRoot)) << name;
    }

    // These five names are refused by resolution as well.
    for (const auto* name : { "../Factory/Default", "Factory/../../x", "/tmp/zor-escape", "~/zor-escape", "User/elsewhere/x" })
        EXPECT_EQ (presets.resolvePresetFile (name), juce::File()) << name;

    EXPECT_EQ (bytesOf (factory ("Default.bre")), factoryDefault);
    EXPECT_EQ (treeOf (home), homeTree);
    EXPECT_FALSE (juce::File ("/tmp/zor-escape.bre").exists());
    EXPECT_FALSE (tmp.getChildFile ("zor-escape.bre").exists());
    EXPECT_TRUE (treeOf (outside).isEmpty());
    EXPECT_EQ (treeOf (tmp.getChildFile ("zor-escape")), tmpEntries);

    outside.deleteRecursively();
}

// A file name is bytes, and bytes that are not strict UTF-8 name no preset and
// no folder to look in: listing, resolving and saving go on beside them as if
// they were not there, in the User folder and in a folder below it.
TEST_F (PresetNamesTest, NamesThatAreNotUtf8AreNeverSeen)
{
    // Regular presets with lower- and upper-case extensions, one of them in Sub; their listing is
    // the baseline.
    const auto good = writeUserFile ("Good.bre", presetText (param ("zorDriveDb", "7.5")));
    const auto odd = writeUserFile ("Odd.BRE", presetText (param ("zorDriveDb", "7.5")));
    ASSERT_TRUE (user ("Sub").createDirectory().wasOk());
    const auto deep = writeUserFile ("Sub/Deep.BRE", presetText (param ("zorDriveDb", "7.5")));
    const auto before = presets.listPresets();

    // Entries from NamesThatAreNotUtf8 are placed in User and in Sub, and the listing must stay
    // the same as the baseline.
    const NamesThatAreNotUtf8 inUser (presets.userDir);
    const NamesThatAreNotUtf8 inSub (user ("Sub"));

    EXPECT_EQ (presets.listPresets(), before);

    // "Odd" and "Deep" are found by looking through their folders.
    const std::pair<const char*, juce::File> resolved[] = {
        { "Good", good },
        { "User/Odd", odd },
        { "User/Sub/Deep", deep },
        { "User/Link", {} },           // leads to a name that cannot be held
        { "User/Linked/Inside", {} },
        { "User/Sub/Linked/Inside", {} },
    };

    // Odd and Deep are still found although their folders also hold those entries, while names
    // through Link and Linked resolve to nothing.
    for (const auto& [name, file] : resolved)
        EXPECT_EQ (presets.resolvePresetFile (name), file) << name;

    EXPECT_EQ (presets.getUserPresetFile ("Odd"), odd);
    EXPECT_EQ (presets.getUserPresetFile ("Link"), juce::File());

    // Saving goes on beside the odd entries: new files appear in User and Sub, and "Odd" saves
    // over the existing Odd.BRE instead of adding Odd.bre.
    for (const auto* name : { "Saved", "Sub/Saved", "Odd" })
        EXPECT_EQ (presets.saveUserPreset (name).code, PresetResult::ok) << name;

    auto expected = before;
    expected.addArray ({ "User/Saved", "User/Sub/Saved" });
    expected.sort (true);
    EXPECT_EQ (presets.listPresets(), expected);
    EXPECT_TRUE (odd.loadFileAsString().contains ("zorDriveDb")) << "saved over the listed file";

    // Every listed name loads, and none sets the helper's drive value, so no file behind an
    // unreadable name was read.
    for (const auto& name : presets.listPresets())
    {
        ASSERT_TRUE (presets.loadPresetFile (presets.resolvePresetFile (name))) << name;
        EXPECT_NE (realValue (processor, ParamIDs::zorDriveDb), NamesThatAreNotUtf8::driveDb) << name;
    }

    // The saves must leave the entries placed by both helpers where they were.
    EXPECT_TRUE (inUser.allInPlace());
    EXPECT_TRUE (inSub.allInPlace());
}

// Most file systems take at most 255 bytes for one name, and a save first
// writes a temporary file named after the preset with "_temp", up to eight hex
// digits and ".tmp" added: a name that leaves no room for it, or for one of
// its folders, is refused as too long before anything is written.
TEST_F (PresetNamesTest, NamesTooLongForTheFileSystemAreRefused)
{
    // Each of these characters takes four bytes of a name: 59 of them are 236 bytes, 60 are 240.
    const auto guitars = [] (int count) { return juce::String::repeatedString (juce::String::fromUTF8 ("\xf0\x9f\x8e\xb8"), count); };
    const auto letters = [] (int count) { return juce::String::repeatedString ("a", count); };

    // 238 letters plus "_temp", eight hex digits and ".tmp" give 238 + 5 + 8 + 4 = 255 bytes, the
    // limit, so 239 letters are refused, and likewise 240 bytes of four-byte characters. A folder
    // gets no temporary file and may use all 255 bytes.
    const struct
    {
        const char* what;
        juce::String name;
        bool fits;
    } cases[] = {
        { "59 four-byte characters", guitars (59), true },
        { "60 four-byte characters", guitars (60), false },
        { "64 four-byte characters", guitars (64), false },
        { "238 letters", letters (238), true },
        { "239 letters", letters (239), false },
        { "a folder of 255 letters", letters (255) + "/x", true },
        { "a folder of 256 letters", letters (256) + "/x", false },
    };

    for (const auto& c : cases)
    {
        // The folders are emptied before each case, so a refused save can be checked against an
        // empty User tree.
        resetPresetFolders (presets);
        const auto r = presets.saveUserPreset (c.name);

        if (c.fits)
        {
            EXPECT_EQ (r.code, PresetResult::ok) << c.what << ": " << r.message;
            EXPECT_TRUE (presets.listPresets().contains ("User/" + c.name)) << c.what;
        }
        else
        {
            EXPECT_EQ (r.code, PresetResult::invalidName) << c.what;
            EXPECT_EQ (r.message, "Preset name is too long.") << c.what;
            EXPECT_TRUE (treeOf (presets.userDir).isEmpty()) << c.what << ": nothing is written";
        }
    }
}
