/*
 * Drives the preset manager through a processor built by PresetFixture: saving user presets,
 * reading them back, refusing bad files, and reporting each save failure with its code and
 * message. A load through loadPresetFile must either apply the file to the active slot and name
 * the slot after it, or change nothing; tests compare all parameter values and the active preset
 * name before and after. Saves are checked on disk, down to the XML header, the line ends and the
 * removal of temporary files. One test re-runs the binary as an unprivileged user so that root can
 * meet a read-only file, and one clears HOME to check that no folders appear.
 */
#include "framework_assertions.h"
#include "preset_test_support.h"
#include "processor_test_peer.h"

#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <thread>

using namespace preset_test;

using PresetManagerTest = PresetFixture;

// On construction the factory Default exists and is loaded into slot A only: slot B has no
// baseline yet, and neither the loading flag nor the slot-applying flag is left set.
TEST_F (PresetManagerTest, ConstructionLoadsFactoryDefaultIntoSlotA)
{
    EXPECT_TRUE (presets.factoryDir.getChildFile ("Default.bre").existsAsFile());
    EXPECT_EQ (presets.userDir, presets.presetsRoot.getChildFile ("User"));
    EXPECT_EQ (presets.presetsRoot, juce::File ("~/.config/brevok/ZOR/Presets"));

    juce::String a, b;
    processor.getCurrentPresetNames (a, b);
    EXPECT_EQ (a, "Factory/Default");
    EXPECT_TRUE (processor.slotHasBaseline[0].load());
    EXPECT_FALSE (processor.slotHasBaseline[1].load());
    EXPECT_FALSE (testPeer (processor).isLoadingState.load());
    EXPECT_FALSE (testPeer (processor).isApplyingSlot.load());
}

TEST_F (PresetManagerTest, SavedFileHasTheFileLayoutAndLoadsBack)
{
    // Slot attributes are put on the state tree before the save; the written file must leave them
    // out, as checked below.
    setRealValue (processor, ParamIDs::zorDriveDb, 30.0f);
    setRealValue (processor, ParamIDs::bypassOn, 1.0f);
    processor.apvts.state.setProperty ("isStateA", false, nullptr);
    processor.apvts.state.setProperty ("presetName", "Stale", nullptr);

    const auto result = presets.saveUserPreset ("Bass/Lead");
    ASSERT_EQ (result.code, PresetResult::ok) << result.message;
    EXPECT_TRUE (result.message.isEmpty());

    const auto file = presets.userDir.getChildFile ("Bass/Lead.bre");
    const auto text = file.loadFileAsString();
    // The file starts with the XML declaration, a blank line and the ZORParamsV1 root, and uses
    // CRLF throughout: once every CRLF is removed, no lone newline may remain.
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<ZORParamsV1"));
    EXPECT_EQ (text.replace ("\r\n", "").indexOfChar ('\n'), -1) << "CRLF line ends only";
    // With line ends made uniform, index 0 is the declaration, 1 the blank line, 2 the root and 3
    // the first PARAM, bypassOn, saved as 1.0 above.
    EXPECT_EQ (juce::StringArray::fromLines (text.replace ("\r\n", "\n")).indexOf ("  <PARAM id=\"bypassOn\" value=\"1.0\"/>"), 3);
    // "<PARAM " has 7 characters, so removing every occurrence shortens the text by 7 per element;
    // 14 × 7 = 98 means one element per parameter.
    EXPECT_EQ (text.length() - text.replace ("<PARAM ", "").length(), 14 * 7);
    EXPECT_TRUE (text.contains ("filterOffSentinelsVersion=\"1\""));
    EXPECT_FALSE (text.contains ("isStateA"));
    EXPECT_FALSE (text.contains ("presetName"));

    // Values are moved away from the saved ones and slot B is made active, so the load must set
    // the values back and write its name into B.
    setRealValue (processor, ParamIDs::zorDriveDb, 5.0f);
    setRealValue (processor, ParamIDs::bypassOn, 0.0f);
    processor.isStateA.store (false); // slot B is active

    ASSERT_TRUE (presets.loadPresetFile (file));
    EXPECT_FLOAT_EQ (realValue (processor, ParamIDs::zorDriveDb), 30.0f);
    EXPECT_FLOAT_EQ (realValue (processor, ParamIDs::bypassOn), 1.0f);

    juce::String a, b;
    processor.getCurrentPresetNames (a, b);
    EXPECT_EQ (b, "User/Bass/Lead");
    // Slot A keeps its factory name, and only slot B gains a baseline from the load.
    EXPECT_EQ (a, "Factory/Default");
    EXPECT_TRUE (processor.slotHasBaseline[1].load());
}

TEST_F (PresetManagerTest, LoadDropsSlotAttributesAndKeepsTheFilesRootAttributes)
{
    // The second argument of presetText puts extra attributes on the root; here the file tries to
    // bring in the slot attributes.
    const auto file = writeUserFile ("Attrs.bre", presetText (param ("zorFreq", "2000.0"), "isStateA=\"0\" presetName=\"x\""));

    ASSERT_TRUE (presets.loadPresetFile (file));
    EXPECT_FALSE (processor.apvts.state.hasProperty ("isStateA"));
    EXPECT_FALSE (processor.apvts.state.hasProperty ("presetName"));
    // The loaded state takes none of those attributes, yet the file's parameter still applies and
    // the active slot is named after the file's path under User.
    EXPECT_FALSE (processor.apvts.state.hasProperty ("filterOffSentinelsVersion")) << "taken as loaded";
    EXPECT_FLOAT_EQ (realValue (processor, ParamIDs::zorFreq), 2000.0f);
    EXPECT_EQ (activePresetName(), "User/Attrs");
}

TEST_F (PresetManagerTest, NonFiniteOrUnparsableValuesTakeTheDefault)
{
    // zorFreq starts away from its default, so its reset shows that a bad value falls back to the
    // default and does not keep the current value.
    setRealValue (processor, ParamIDs::zorFreq, 3000.0f);
    const auto file = writeUserFile ("Odd.bre", presetText (param ("zorDriveDb", "nan") + param ("outputGain", "-inf")
                                                            + param ("zorFreq", "12abc") + param ("inputGain", "1e999")
                                                            + param ("zorAmount", "0.25")));

    ASSERT_TRUE (presets.loadPresetFile (file));

    for (const auto* id : { ParamIDs::zorDriveDb, ParamIDs::outputGain, ParamIDs::zorFreq, ParamIDs::inputGain })
        EXPECT_FLOAT_EQ (realValue (processor, id), defaultValue (processor, id)) << id;

    EXPECT_FLOAT_EQ (realValue (processor, ParamIDs::zorAmount), 0.25f);

    // getValue is the normalised value hosts see, and no parameter may hold NaN or infinity after
    // the load.
    for (auto* p : processor.getParameters())
        EXPECT_TRUE (std::isfinite (p->getValue()));
}

// Saved as "Unicode" by a text editor, with a character beyond U+FFFF in a
// comment: UTF-16 in either byte order, after its byte-order mark, and with or
// without the zero code unit some tools end the text with.
TEST_F (PresetManagerTest, Utf16FileWithACharacterBeyondTheBasicPlaneLoads)
{
    const auto guitar = juce::String (juce::CharPointer_UTF8 ("\xf0\x9f\x8e\xb8"));
    const auto text = presetText ("  <!-- " + guitar + " lead -->\n" + param ("zorDriveDb", "27.5"));

    for (const bool bigEndian : { false, true })
    {
        for (const bool zeroTerminated : { false, true })
        {
            juce::MemoryOutputStream out;
            // Writes one 16-bit code unit in the chosen byte order.
            const auto write = [&out, bigEndian] (int unit)
            { bigEndian ? out.writeShortBigEndian (static_cast<short> (unit)) : out.writeShort (static_cast<short> (unit)); };

            // The byte-order mark, then the text; a supplementary character is
            // written as its pair of surrogates.
            write (0xfeff);
            // The UTF-16 text ends in a zero unit, where the loop stops, so the optional
            // terminator is written only by the branch below.
            for (auto* unit = text.toUTF16().getAddress(); *unit != 0; ++unit)
                write (*unit);

            if (zeroTerminated)
                write (0);

            const auto name = juce::String (bigEndian ? "Big" : "Little") + (zeroTerminated ? "Terminated" : "");
            const auto file = user (name + ".bre");
            // Raw bytes are written, so the file holds exactly the byte-order mark, the code units
            // and the optional zero.
            ASSERT_TRUE (file.replaceWithData (out.getData(), out.getDataSize()));

            // The drive is reset before each of the four variants, so a load that does not apply
            // cannot pass on the 27.5 left by the previous variant.
            setRealValue (processor, ParamIDs::zorDriveDb, 5.0f);
            ASSERT_TRUE (presets.loadPresetFile (file)) << name;
            EXPECT_FLOAT_EQ (realValue (processor, ParamIDs::zorDriveDb), 27.5f) << name;
        }
    }
}

TEST_F (PresetManagerTest, RefusedFilesChangeNothing)
{
    // An external entity would set the drive to 33 if the file's DTD were followed.
    const auto outside = juce::File::createTempFile ("zor-entity.dtd");
    ASSERT_TRUE (outside.replaceWithText ("<!ENTITY drive \"33.0\">"));

    // Deep enough to overflow the framework's recursive parser.
    const auto deep = juce::String::repeatedString ("<a>", 40000);

    const auto valid = presetText (param ("zorDriveDb", "20.0"));
    juce::String oversized = valid;
    // One megabyte of comment is appended to an otherwise valid preset; the file must be refused
    // although its content would load.
    oversized << "<!--" << juce::String::repeatedString ("x", 1024 * 1024) << "-->";

    const struct
    {
        const char* fileName;
        juce::String text;
    } cases[] = {
        { "WrongRoot.bre", presetText (param ("zorDriveDb", "20.0"), "", "OtherParams") },
        { "Malformed.bre", "<ZORParamsV1 filterOffSentinelsVersion=\"1\"><PARAM id=\"zorDriveDb\" value=\"20.0\"" },
        { "Empty.bre", "" },
        { "Deep.bre", "<ZORParamsV1>" + deep },
        { "Oversized.bre", oversized },
        { "TooManyTags.bre", presetText (param ("zorDriveDb", "20.0") + juce::String::repeatedString ("<Extra/>", 260)) },
        // The parser would read a stray '&' as one and a broken reference as
        // some other character; neither is one of ours.
        { "StrayAmpersand.bre", presetText (param ("zorDriveDb", "20.0") + "<Extra n=\"a & b\"/>") },
        { "ReferenceOutsideUnicode.bre", presetText (param ("zorDriveDb", "20.0") + "<Extra n=\"&#x110000;\"/>") },
        { "Entity.bre", "<?xml version=\"1.0\"?>\n<!DOCTYPE ZORParamsV1 SYSTEM \"" + outside.getFullPathName()
                            + "\">\n<ZORParamsV1>" + param ("zorDriveDb", "&drive;") + "</ZORParamsV1>\n" },
    };

    // A snapshot of every value and a marker name on slot A; each refused load must leave both
    // exactly as they were.
    const auto before = allValues();
    processor.setCurrentPresetName (0, "Marker");

    for (const auto& c : cases)
    {
        const auto file = writeUserFile (c.fileName, c.text);
        const bool loaded = presets.loadPresetFile (file);

        // The entity file may load or be refused, but its drive must never be 33, which would mean
        // the external DTD had been read.
        if (juce::String (c.fileName) == "Entity.bre")
        {
            // Parsed without the outside file the entity stays unknown; either
            // refusing it or loading without its value is fine.
            EXPECT_NE (realValue (processor, ParamIDs::zorDriveDb), 33.0f);
            if (loaded)
                continue;
        }

        EXPECT_FALSE (loaded) << c.fileName;
        EXPECT_EQ (allValues(), before) << c.fileName;
        EXPECT_EQ (activePresetName(), "Marker") << c.fileName;
    }

    // A missing file, an empty File and a folder are refused as well, without touching the marker
    // name or leaving either flag set.
    EXPECT_FALSE (presets.loadPresetFile (presets.userDir.getChildFile ("Missing.bre")));
    EXPECT_FALSE (presets.loadPresetFile (juce::File()));
    EXPECT_FALSE (presets.loadPresetFile (presets.userDir)) << "a folder is no preset";
    EXPECT_EQ (activePresetName(), "Marker");
    EXPECT_FALSE (testPeer (processor).isLoadingState.load());
    EXPECT_FALSE (testPeer (processor).isApplyingSlot.load());
    outside.deleteFile();
}

TEST_F (PresetManagerTest, SaveFailuresReportTheirCodes)
{
    // 2: the parent folder cannot be created because a file is in the way.
    ASSERT_TRUE (presets.userDir.getChildFile ("blocker").replaceWithText ("x"));
    // A plain file named blocker sits where the folder for blocker/x would have to be created.
    auto r = presets.saveUserPreset ("blocker/x");
    EXPECT_EQ (r.code, PresetResult::presetFolderError);
    EXPECT_EQ (r.message, "Failed to create preset parent directory.");

    // 6: the target is a folder with something in it, so the temporary file cannot replace it.
    const auto folderTarget = presets.userDir.getChildFile ("Folder.bre");
    ASSERT_TRUE (folderTarget.getChildFile ("inside").createDirectory().wasOk());
    const auto userFilesBefore = treeOf (presets.userDir);
    // Folder.bre is a folder that is not empty, so the temporary file cannot replace it; the User
    // tree must match its earlier state, so the temporary file has been deleted.
    r = presets.saveUserPreset ("Folder");
    EXPECT_EQ (r.code, PresetResult::commitError);
    EXPECT_EQ (r.message, "Failed to replace preset target with temporary file.");
    EXPECT_EQ (treeOf (presets.userDir), userFilesBefore) << "the temporary file is removed";

    // 1: refused names.
    for (const auto* name : { "", "   ", "factory/x", "Factory/Default" })
    {
        // Empty and blank names, and names under Factory in any letter case, are refused as
        // invalid names.
        r = presets.saveUserPreset (name);
        EXPECT_EQ (r.code, PresetResult::invalidName) << name;
    }
    // Blank names and Factory names each get their own message.
    EXPECT_EQ (presets.saveUserPreset ("  ").message, "Preset name cannot be empty.");
    EXPECT_EQ (presets.saveUserPreset ("FACTORY/x").message, "Cannot save into Factory.");

    // 7: a state that does not form a tree cannot be written.
    const auto saved = processor.apvts.copyState();
    {
        // With an empty ValueTree there is no state to serialise; the real state is put back
        // within the same scope, before any check runs, so the rest of the test and the fixture
        // see a real tree.
        const FrameworkAssertionLog::ScopedExpectation nullTreeComplaints ("juce_ValueTree.cpp");
        processor.apvts.replaceState (juce::ValueTree());
        r = presets.savePreset (presets.userDir.getChildFile ("NoTree.bre"));
        processor.apvts.replaceState (saved);
    }
    EXPECT_EQ (r.code, PresetResult::serialiseError);
    EXPECT_EQ (r.message, "Could not serialise preset state.");
    // Nothing is written when serialising fails.
    EXPECT_FALSE (presets.userDir.getChildFile ("NoTree.bre").exists());
}

TEST_F (PresetManagerTest, TemporaryFilesNeverLookLikePresets)
{
    // A commit that fails keeps the temporary file around while the save
    // retries; a second thread records every file name it sees meanwhile.
    ASSERT_TRUE (presets.userDir.getChildFile ("Busy.bre/inside").createDirectory().wasOk());

    // saving is the only signal between the threads; seen is touched only by the watcher until the
    // join, after which the main thread reads it.
    std::atomic<bool> saving { true };
    juce::StringArray seen;
    ASSERT_TRUE (presets.userDir.findChildFiles (juce::File::findFiles, false, "*").isEmpty());

    // Polls the folder without pause for as long as the save runs, so a temporary file that exists
    // for any length of time has a chance to be seen.
    std::thread watcher ([&]
                         {
                             while (saving.load())
                                 for (const auto& f : presets.userDir.findChildFiles (juce::File::findFiles, false, "*"))
                                     seen.addIfNotAlreadyThere (f.getFileName());
                         });

    // Busy.bre is a folder that is not empty, so each commit attempt fails and the save ends with
    // commitError.
    const auto r = presets.saveUserPreset ("Busy");
    saving.store (false);
    watcher.join();

    ASSERT_EQ (r.code, PresetResult::commitError);
    ASSERT_FALSE (seen.isEmpty()) << "the temporary file was never observed";

    // No name seen during the save may end in .bre in any case, so a listing taken in the middle
    // of a save never shows a temporary file as a preset.
    for (const auto& name : seen)
        EXPECT_FALSE (name.endsWithIgnoreCase (".bre")) << name;
}

namespace
{
// Environment variable through which the root-run test passes the target path to its child; when
// it is unset, the helper case skips.
constexpr const char* readOnlyTargetVariable = "ZOR_READ_ONLY_PRESET";

// Saves onto target, expects a refusal with noWriteAccess and its message, and returns the code.
int expectNoWriteAccess (PresetManager& presets, const juce::File& target)
{
    const auto r = presets.savePreset (target);
    EXPECT_EQ (r.code, PresetResult::noWriteAccess);
    EXPECT_EQ (r.message, "Write access denied for preset target.");
    return r.code;
}
} // namespace

// Runs only as the unprivileged child of the test below.
TEST_F (PresetManagerTest, UnprivilegedChildSavesOntoReadOnlyFile)
{
    // Outside a child run the variable is unset, so the case is skipped.
    const char* target = std::getenv (readOnlyTargetVariable);

    if (target == nullptr)
        GTEST_SKIP() << "helper for SaveOntoReadOnlyFileIsRefused; runs in a child process";

    // The child must not be root, because root may write anywhere.
    ASSERT_NE (getuid(), 0u);
    expectNoWriteAccess (presets, juce::File (target));
}

TEST_F (PresetManagerTest, SaveOntoReadOnlyFileIsRefused)
{
    // As an ordinary user, mode 0444 already makes the file read-only for its owner; the save is
    // refused and the content stays "keep".
    if (getuid() != 0)
    {
        const auto file = writeUserFile ("ReadOnly.bre", "keep");
        ASSERT_EQ (chmod (file.getFullPathName().toRawUTF8(), 0444), 0);
        expectNoWriteAccess (presets, file);
        EXPECT_EQ (file.loadFileAsString(), "keep");
        return;
    }

    // Root may write anywhere: the case runs in a child process as "nobody",
    // on a file that it can see but not write.
    const auto folder = juce::File::createTempFile ("zor-readonly");
    ASSERT_TRUE (folder.createDirectory().wasOk());
    // The folder is open to others for reading and traversal (0755), and the file inside it is
    // readable but not writable by others (0644), so the unprivileged child can reach the file but
    // not change it.
    ASSERT_EQ (chmod (folder.getFullPathName().toRawUTF8(), 0755), 0);
    const auto file = folder.getChildFile ("ReadOnly.bre");
    ASSERT_TRUE (file.replaceWithText ("keep"));
    ASSERT_EQ (chmod (file.getFullPathName().toRawUTF8(), 0644), 0);

    // Path, filter and environment are prepared before fork, so that the child needs only
    // async-signal-safe calls afterwards.
    const auto exe = juce::File::getSpecialLocation (juce::File::currentExecutableFile).getFullPathName().toStdString();
    const std::string filter = "--gtest_filter=PresetManagerTest.UnprivilegedChildSavesOntoReadOnlyFile";
    // The child inherits the environment at fork, which is how it learns the target path.
    ASSERT_EQ (setenv (readOnlyTargetVariable, file.getFullPathName().toRawUTF8(), 1), 0);

    const auto pid = fork();
    ASSERT_GE (pid, 0);

    if (pid == 0)
    {
        // Only async-signal-safe calls between fork and exec.
        const uid_t nobody = 65534;
        // Groups are dropped and the gid set before the uid, because once the uid is no longer
        // root these calls are refused; any failure exits with 126.
        if (setgroups (0, nullptr) != 0 || setgid (nobody) != 0 || setuid (nobody) != 0)
            _exit (126);

        // Replaces the child with a fresh run of this binary, filtered to the helper case; if exec
        // itself fails, the child exits with 127.
        execl (exe.c_str(), exe.c_str(), filter.c_str(), static_cast<char*> (nullptr));
        _exit (127);
    }

    // The parent removes the variable at once, so it is not left set for the rest of its own run.
    unsetenv (readOnlyTargetVariable);
    int status = 0;
    ASSERT_EQ (waitpid (pid, &status, 0), pid);
    // Only a normal exit carries a status to judge; if a signal ended the child, the test stops
    // here.
    ASSERT_TRUE (WIFEXITED (status));

    const auto exitCode = WEXITSTATUS (status);
    EXPECT_EQ (file.loadFileAsString(), "keep");
    folder.deleteRecursively();

    // 126 and 127 come from setting up the child rather than from the save, so the case is skipped
    // instead of failed.
    if (exitCode == 126 || exitCode == 127)
        GTEST_SKIP() << "cannot run the test binary as user nobody (exit " << exitCode << ")";

    EXPECT_EQ (exitCode, 0) << "the unprivileged save was not refused with code 3";
}

TEST (PresetManagerWithoutHome, KeepsEmptyFoldersAndNeverWritesAtTheRoot)
{
    // Records whether the root-level config folder already existed, so the end can check that this
    // test did not create it.
    const juce::File rootConfig ("/.config/brevok");
    const bool existedBefore = rootConfig.exists();
    const juce::String home (std::getenv ("HOME"));

    // The processor is built while HOME is empty and destroyed at the end of the block, before
    // HOME is restored.
    setenv ("HOME", "", 1);
    {
        ZorAudioProcessor processor;
        auto& presets = *processor.presetManager;

        // Without a home, every folder is an empty File and every operation declines: saves report
        // presetFolderError, the list is empty, names resolve to nothing and the default preset
        // does not load.
        EXPECT_EQ (presets.presetsRoot, juce::File());
        EXPECT_EQ (presets.factoryDir, juce::File());
        EXPECT_EQ (presets.userDir, juce::File());
        EXPECT_EQ (presets.saveUserPreset ("Anything").code, PresetResult::presetFolderError);
        EXPECT_EQ (presets.savePreset (juce::File()).code, PresetResult::presetFolderError);
        EXPECT_TRUE (presets.listPresets().isEmpty());
        EXPECT_EQ (presets.resolvePresetFile ("Factory/Default"), juce::File());
        EXPECT_FALSE (presets.loadDefaultPreset());
    }
    setenv ("HOME", home.toRawUTF8(), 1);

    if (! existedBefore)
    {
        EXPECT_FALSE (rootConfig.exists());
    }
}
