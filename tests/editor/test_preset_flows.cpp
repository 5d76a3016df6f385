// Choosing, stepping, saving and deleting presets from the editor, as a user does:
// through the preset bar, the dialogs and the keyboard, with real preset files.
#include "dialog_test_support.h"
#include "preset_test_support.h"
#include "snapshot_helper.h"
#include "processor/parameters.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace dialog_test;
using editor_test::pump;

namespace
{
// The same notice text is expected for every broken naming rule (reserved device name, dots only,
// blank), so one constant serves all of those cases.
const juce::String invalidNameText ("That preset name is not valid on macOS/Windows. "
                                    "Remove reserved characters or trailing dots/spaces.");

/** Counts every value change of one parameter that reaches its listeners (the host among them). */
struct ChangeCounter : juce::AudioProcessorParameter::Listener
{
    // Registers on construction and unregisters on destruction, so the count covers exactly the
    // counter's lifetime. The parameter must outlive the counter.
    explicit ChangeCounter (juce::AudioProcessorParameter& p) : parameter (p) { parameter.addListener (this); }
    ~ChangeCounter() override { parameter.removeListener (this); }

    // Only value changes are counted. Gesture begin and end calls are ignored, so a gesture with
    // no value change leaves changes at zero.
    void parameterValueChanged (int, float) override { ++changes; }
    void parameterGestureChanged (int, bool) override {}

    juce::AudioProcessorParameter& parameter;
    int changes = 0;
};

/** Keeps a file from being deleted while it lives: immutable where the system allows
    it (root), a read-only folder otherwise. */
class UndeletableFile
{
public:
    // Tries the immutable flag first, which usually needs root. Failing that, and only when not
    // running as root, it makes the parent folder read-only, because root ignores folder
    // permissions. If both fail, mode stays none and isProtected() reports false, which the test
    // uses to skip.
    explicit UndeletableFile (const juce::File& f) : file (f)
    {
        if (setImmutable (true))
            mode = Mode::immutable;
        else if (geteuid() != 0 && chmod (folderPath(), 0555) == 0)
            mode = Mode::readOnlyFolder;
    }

    // Undoes only what the constructor did: it clears the flag or gives the folder back its write
    // permission, so the fixture can delete the file and folder afterwards.
    ~UndeletableFile()
    {
        if (mode == Mode::immutable)
            setImmutable (false);
        else if (mode == Mode::readOnlyFolder)
            chmod (folderPath(), 0755);
    }

    bool isProtected() const { return mode != Mode::none; }

private:
    enum class Mode { none, immutable, readOnlyFolder };

    // The parent folder is the one locked, because removing a file needs write permission on its
    // folder, not on the file itself.
    const char* folderPath() const { return file.getParentDirectory().getFullPathName().toRawUTF8(); }

    // Reads the inode flags, sets or clears only FS_IMMUTABLE_FL, and writes them back, leaving
    // the other flags as they were. A failure to open, read or write returns false. O_NONBLOCK
    // keeps the open from waiting on a special file.
    bool setImmutable (bool on) const
    {
        const int fd = open (file.getFullPathName().toRawUTF8(), O_RDONLY | O_NONBLOCK);

        if (fd < 0)
            return false;

        int flags = 0;
        bool ok = ioctl (fd, FS_IOC_GETFLAGS, &flags) == 0;

        if (ok)
        {
            flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
            ok = ioctl (fd, FS_IOC_SETFLAGS, &flags) == 0;
        }

        // Reached on both the success and the failure path once open succeeded, so the descriptor
        // never stays open.
        close (fd);
        return ok;
    }

    juce::File file;
    // none means nothing was changed, so the destructor has nothing to undo.
    Mode mode = Mode::none;
};

// Fixture for these tests: each test starts and ends with the preset folders reset, drives the
// editor through peer and the processor through processor, and reaches the preset files through
// presets(). Most helpers pump the message loop after acting, so the editor has caught up before
// the test checks it.
class PresetFlows : public DialogFixture
{
protected:
    void SetUp() override
    {
        DialogFixture::SetUp();
        // Runs after the base SetUp because presets() dereferences the processor, which has to
        // exist first.
        restoreFolders();
    }

    void TearDown() override
    {
        // Tests in one process share one HOME: the next one finds complete folders.
        restoreFolders();
        // Reset happens before the base TearDown, while the processor and its preset manager still
        // exist.
        DialogFixture::TearDown();
    }

    void restoreFolders()
    {
        // Several tests delete the factory folder, so it is recreated before resetPresetFolders
        // brings both folders back.
        presets().factoryDir.createDirectory();
        preset_test::resetPresetFolders (presets());
    }

    // The manager belongs to the processor, so this reference is only usable between SetUp and
    // TearDown.
    PresetManager& presets() { return *processor->presetManager; }

    // A name may carry subfolders: userFile ("Sub/B") gives userDir/Sub/B.bre.
    juce::File userFile (const juce::String& name) { return presets().userDir.getChildFile (name + ".bre"); }

    /** A user preset with a drive value of its own (and, when given, a bypass value). */
    juce::File writeUserPreset (const juce::String& name, float driveDb = 12.0f, const juce::String& bypass = {})
    {
        // The drive value lets a test tell which preset was loaded by reading the parameter back.
        // A given bypass value is placed before it in the preset text.
        auto params = preset_test::param (ParamIDs::zorDriveDb, juce::String (driveDb));
        if (bypass.isNotEmpty())
            params = preset_test::param (ParamIDs::bypassOn, bypass) + params;

        const auto file = userFile (name);
        // The parent is created so that names with subfolders, such as "Sub/B", can be written.
        file.getParentDirectory().createDirectory();
        // EXPECT rather than ASSERT, so the file is still returned when the write fails and the
        // test goes on to report its own failures.
        EXPECT_TRUE (preset_test::writeText (file, preset_test::presetText (params)));
        return file;
    }

    /** The host restores a state in which the active slot carries this name. */
    void hostNamesActiveSlot (const juce::String& name)
    {
        // The name is set on the processor, not on the editor. The notification and the pump then
        // let the editor take it up as it would after a host restore. Tests use this to plant
        // names that are not in the list.
        processor->setCurrentPresetName (peer->activeSlot(), name);
        testPeer (*processor).notifyStateChanged();
        pump (60);
    }

    // Normalised values of every parameter in processor order. Comparing two snapshots with ==
    // shows whether any value changed.
    std::vector<float> parameterValues()
    {
        std::vector<float> values;
        for (auto* p : processor->getParameters())
            values.push_back (p->getValue());
        return values;
    }

    /** Opens the save dialog, replaces its text by typing, and confirms with Return. */
    void saveAs (const juce::String& typed)
    {
        // An ASSERT inside a helper only returns from the helper, so the calling test continues.
        // Typing replaces the suggested name because the dialog opens with that name highlighted.
        peer->askPresetNameAndSave();
        pump();
        ASSERT_NE (topTextDialog(), nullptr);
        typeText (typed);
        pressReturn();
        pump();
    }

    void answerTopQuestion (bool confirm)
    {
        // Serves both two-button questions and one-button notices. Confirming clicks okButton,
        // which is the OVERWRITE or DELETE button on a question and the only button on a notice.
        auto* question = topQuestion();
        ASSERT_NE (question, nullptr);
        clickOn (confirm ? question->okButton : question->cancelButton);
    }
};
} // namespace

//==============================================================================
TEST_F (PresetFlows, TheListSortsNaturallyAndStepsWrapAround)
{
    // "preset 9" must sort before "Preset 10" despite its lower-case letter and its smaller first
    // digit, which checks case-insensitive, numeric-aware order.
    writeUserPreset ("Preset 10");
    writeUserPreset ("preset 9");
    clickOn (peer->nextPreset());   // the first step builds the list

    const auto& list = peer->presetList();
    ASSERT_GE (list.size(), 16u);
    const auto indexOf = [&list] (const juce::String& path)
    {
        for (size_t i = 0; i < list.size(); ++i)
            if (list[i].path == path)
                return static_cast<int> (i);
        return -1;
    };

    // A plain string comparison would put "Preset 10" first ("1" comes before "9"), so this order
    // shows that the sort compares numbers by value.
    EXPECT_LT (indexOf ("User/preset 9"), indexOf ("User/Preset 10"));
    EXPECT_LT (indexOf ("Factory/Zorageddon"), indexOf ("User/preset 9")) << "Factory before User";
    EXPECT_EQ (list[(size_t) indexOf ("User/preset 9")].displayName, "preset 9");
    EXPECT_FALSE (list[(size_t) indexOf ("User/preset 9")].isFactory);

    // From the last entry ">" wraps to the first, "<" back to the last.
    peer->applyPresetByName (list.back().path);
    clickOn (peer->nextPreset());
    EXPECT_EQ (peer->slotPresetName (0), list.front().path);
    clickOn (peer->prevPreset());
    EXPECT_EQ (peer->slotPresetName (0), list.back().path);

    // A name that is not in the list steps to the second entry, or back to the last.
    for (const auto& [button, expected] : { std::pair { &peer->nextPreset(), list[1].path },
                                            std::pair { &peer->prevPreset(), list.back().path } })
    {
        // The name is planted again on each round, because the previous step replaced it with a
        // listed path.
        hostNamesActiveSlot ("User/Gone");
        clickOn (*button);
        EXPECT_EQ (peer->slotPresetName (0), expected);
        // The editor's slot name and the name stored in the processor must agree after a step.
        EXPECT_EQ (editor_test::presetNameOf (*processor, 0), expected);
    }
}

TEST_F (PresetFlows, AStepPassesOverPresetsThatCannotBeRead)
{
    // A is followed in the list by B (junk text), B2 (a FIFO) and C, so a step from A has to pass
    // over two files that do not load.
    writeUserPreset ("A", 6.0f);
    ASSERT_TRUE (preset_test::writeText (userFile ("B"), "this is not a preset"));
    writeUserPreset ("C", 30.0f);
    // B2.bre is a FIFO, which holds no preset and on which an open for reading can wait for a
    // writer. Reaching C shows the step got past it.
    ASSERT_EQ (mkfifo (userFile ("B2").getFullPathName().toRawUTF8(), 0644), 0);

    peer->applyPresetByName ("User/A");
    ASSERT_EQ (peer->slotPresetName (0), "User/A");

    clickOn (peer->nextPreset());
    EXPECT_EQ (peer->slotPresetName (0), "User/C");
    EXPECT_EQ (editor_test::presetNameOf (*processor, 0), "User/C");
    // C was written with 30 dB, so this value shows that C itself was loaded.
    EXPECT_FLOAT_EQ (realValue (ParamIDs::zorDriveDb), 30.0f);
    EXPECT_EQ (peer->dialogOverlayCount(), 0) << "nothing holds the step back";

    // The step also closes an open preset menu, as choosing a preset in it does.
    pressLetter ('p');
    ASSERT_NE (peer->presetCallout(), nullptr);
    // Shift+Left steps back from C past B2 and B to A, while the preset callout is open.
    pressKey (juce::KeyPress (juce::KeyPress::leftKey, juce::ModifierKeys::shiftModifier, 0));
    EXPECT_EQ (peer->slotPresetName (0), "User/A");
    EXPECT_FLOAT_EQ (realValue (ParamIDs::zorDriveDb), 6.0f);
    EXPECT_EQ (peer->dialogOverlayCount(), 0);
    // The callout is only gone after a pump, so it closes asynchronously after the step.
    pump();
    EXPECT_EQ (peer->presetCallout(), nullptr);
}

TEST_F (PresetFlows, AStepWithNothingElseToLoadLeavesTheSlotAsItIs)
{
    // With the factory folder gone, User/Only is the only entry that can load.
    presets().factoryDir.deleteRecursively();
    writeUserPreset ("Only", 6.0f);
    ASSERT_TRUE (preset_test::writeText (userFile ("Unreadable"), "this is not a preset"));

    peer->applyPresetByName ("User/Only");
    // A value changed after loading Only would be reset by a silent reload of Only, so equal
    // snapshots later show that nothing was loaded at all.
    parameter (ParamIDs::zorAmount).setValueNotifyingHost (0.77f);
    const auto before = parameterValues();

    clickOn (peer->nextPreset());

    EXPECT_EQ (peer->slotPresetName (0), "User/Only");
    EXPECT_EQ (editor_test::presetNameOf (*processor, 0), "User/Only");
    EXPECT_EQ (parameterValues(), before);
    // Unlike a step that finds something to load, this step reports the failure with a Load Failed
    // notice.
    EXPECT_EQ (readTopQuestion().title, "Load Failed");
    pressReturn();
    pump();
    EXPECT_EQ (peer->dialogOverlayCount(), 0);
}

TEST_F (PresetFlows, AStepFromAnUnlistedNameGivesEveryEntryItsTurn)
{
    // The list is User/A, User/B and the (missing) Factory/Default: from a name that is
    // not listed, either direction reaches User/A last.
    presets().factoryDir.deleteRecursively();
    writeUserPreset ("A", 6.0f);
    ASSERT_TRUE (preset_test::writeText (userFile ("B"), "this is not a preset"));

    for (const auto& [button, what] : { std::pair { &peer->nextPreset(), ">" }, std::pair { &peer->prevPreset(), "<" } })
    {
        hostNamesActiveSlot ("User/Gone");
        ASSERT_EQ (peer->slotPresetName (0), "User/Gone");
        // Drive is set to its lowest normalised value, so reading 6 dB afterwards shows that A was
        // loaded in this round and not left over from the last one.
        parameter (ParamIDs::zorDriveDb).setValueNotifyingHost (0.0f);

        clickOn (*button);

        EXPECT_EQ (peer->slotPresetName (0), "User/A") << what;
        EXPECT_EQ (editor_test::presetNameOf (*processor, 0), "User/A");
        EXPECT_FLOAT_EQ (realValue (ParamIDs::zorDriveDb), 6.0f);
        EXPECT_EQ (peer->dialogOverlayCount(), 0) << "no Load Failed notice";

        // A notice left open would block the next direction, so it is dismissed to let each
        // direction be checked on its own.
        if (peer->dialogOverlayCount() > 0)
            answerTopQuestion (true);   // the other direction is tried on its own
    }
}

// A step takes one look at the folders, which gives the list (when there is
// none yet) and every entry's file: passing over many files that do not load
// lists no folder again for each of them.
TEST_F (PresetFlows, OneStepPastManyUnreadableFilesListsTheFoldersOnce)
{
    // Five-digit padding keeps the names distinct. "junk…" sorts before "Zz 1 Good", so stepping
    // back from it passes over all 300 files.
    for (int i = 0; i < 300; ++i)
        ASSERT_TRUE (preset_test::writeText (presets().userDir.getChildFile ("junk" + juce::String (i).paddedLeft ('0', 5) + ".BRE"),
                                             "<NotOurs/>"));

    writeUserPreset ("Zz 1 Good", 6.0f);
    peer->applyPresetByName ("User/Zz 1 Good");
    ASSERT_EQ (peer->slotPresetName (0), "User/Zz 1 Good");
    // The list is not built yet, so the coming step has to both build the list and pass over the
    // junk.
    ASSERT_FALSE (peer->presetListValid()) << "the step builds the list too";

    const PresetManagerTestPeer manager (presets());
    const auto beforeListing = manager.folderListings();
    // Calling listPresets directly measures how many folder listings one full scan costs. That
    // figure is the budget for a whole step.
    const auto listed = presets().listPresets();
    const auto oneListing = manager.folderListings() - beforeListing;

    const auto beforeStep = manager.folderListings();
    clickOn (peer->prevPreset());
    // At most one scan's worth of listings, instead of a listing for each of the 300 files passed
    // over.
    EXPECT_LE (manager.folderListings() - beforeStep, oneListing);

    const auto& list = peer->presetList();
    // Zz 1 Good is the only loadable user entry. Stepping back passes over every junk entry and
    // lands on the last factory entry.
    const auto lastFactory = std::find_if (list.rbegin(), list.rend(), [] (const PresetEntry& e) { return e.isFactory; });
    ASSERT_NE (lastFactory, list.rend());
    EXPECT_EQ (peer->slotPresetName (0), lastFactory->path);
    EXPECT_EQ (list.size(), listed.size());
    EXPECT_EQ (peer->dialogOverlayCount(), 0);

    // Once the list is there, a step is still one listing.
    const auto beforeSecondStep = manager.folderListings();
    // Forward from the last factory entry passes the junk again and returns to Zz 1 Good.
    clickOn (peer->nextPreset());
    EXPECT_LE (manager.folderListings() - beforeSecondStep, oneListing);
    EXPECT_EQ (peer->slotPresetName (0), "User/Zz 1 Good");
}

// Entries whose names are not strict UTF-8 never reach the list: the steps go
// round every preset that is there, and a save beside them works.
TEST_F (PresetFlows, StepsAndSavesPassNamesThatAreNotUtf8)
{
    // The helper places files with names that are not UTF-8 in the user folder and in Sub. Its
    // destructor and allInPlace are the helper's own.
    const preset_test::NamesThatAreNotUtf8 inUser (presets().userDir);
    const preset_test::NamesThatAreNotUtf8 inSub (presets().userDir.getChildFile ("Sub"));
    writeUserPreset ("A", 6.0f);
    writeUserPreset ("Sub/B", 12.0f);

    peer->applyPresetByName ("User/A");
    clickOn (peer->nextPreset());
    // From A the next loadable entry is Sub/B, so neither the files in User nor those in Sub stop
    // the step.
    EXPECT_EQ (peer->slotPresetName (0), "User/Sub/B");

    const auto list = peer->presetList();
    ASSERT_EQ (list.back().path, "User/Sub/B");
    ASSERT_EQ (std::count_if (list.begin(), list.end(), [] (const PresetEntry& e) { return ! e.isFactory; }), 2);

    // The slot is on Sub/B, the last entry, so the first press wraps to list[0]. After list.size()
    // presses each entry has come up once, ending on Sub/B.
    for (size_t i = 0; i < list.size(); ++i)
    {
        clickOn (peer->nextPreset());
        EXPECT_EQ (peer->slotPresetName (0), list[i].path);
        // The helper's files carry their own drive value, which is never seen, so none of them was
        // loaded on the way round.
        EXPECT_NE (realValue (ParamIDs::zorDriveDb), preset_test::NamesThatAreNotUtf8::driveDb) << list[i].path;
    }

    saveAs ("Mine");
    EXPECT_EQ (peer->slotPresetName (0), "User/Mine");
    // Exactly one entry more: the save added Mine and dropped none of the listed ones.
    EXPECT_EQ (peer->presetList().size(), list.size() + 1);
    EXPECT_TRUE (inUser.allInPlace());
    EXPECT_TRUE (inSub.allInPlace());
}

TEST_F (PresetFlows, StepsMoveOnBetweenNamesThatDifferOnlyInCase)
{
    peer->rebuildPresetList();
    ASSERT_GT (peer->presetList().size(), 4u);

    // A name in another case still finds its entry: the step goes on from there.
    {
        const auto& list = peer->presetList();
        const auto defaultEntry = std::find_if (list.begin(), list.end(),
                                                [] (const PresetEntry& e) { return e.path == "Factory/Default"; });
        ASSERT_NE (defaultEntry, list.end());
        ASSERT_NE (defaultEntry + 1, list.end());
        // The case below expects a different result from the one an unlisted name would give.
        ASSERT_NE (defaultEntry, list.begin()) << "else the unlisted path would land on the same entry";

        // The lower-case name still matches Factory/Default, so the step moves on to the entry
        // after it instead of treating the name as unlisted.
        hostNamesActiveSlot ("factory/default");
        ASSERT_EQ (peer->slotPresetName (0), "factory/default");
        clickOn (peer->nextPreset());
        EXPECT_EQ (peer->slotPresetName (0), (defaultEntry + 1)->path);
    }

    writeUserPreset ("a", 6.0f);
    // On a case-insensitive file system "A" would overwrite "a", so the three-entry check below
    // could not hold.
    if (userFile ("A").exists())
        GTEST_SKIP() << "the file system here ignores case in file names";
    writeUserPreset ("A", 12.0f);
    writeUserPreset ("b", 18.0f);
    peer->rebuildPresetList();

    const auto list = peer->presetList();
    const auto firstUser = std::find_if (list.begin(), list.end(),
                                         [] (const PresetEntry& e) { return e.path.startsWith ("User/"); });
    // a, A and b are the last three entries, so the walk below ends by wrapping to the top.
    ASSERT_EQ (list.end() - firstUser, 3);

    // From the first of them, each press moves one entry on, through all three and
    // round to the top of the list.
    peer->applyPresetByName (firstUser->path);
    ASSERT_EQ (peer->slotPresetName (0), firstUser->path);

    // i runs from the first user index + 1 up to list.size(), and i % size turns the last value
    // into 0. For example, a first user entry at 13 in 16 entries gives list[14], list[15],
    // list[0].
    for (auto i = static_cast<size_t> (firstUser - list.begin()) + 1; i <= list.size(); ++i)
    {
        const auto& expected = list[i % list.size()].path;
        clickOn (peer->nextPreset());
        EXPECT_EQ (peer->slotPresetName (0), expected);
        EXPECT_EQ (editor_test::presetNameOf (*processor, 0), expected);
    }
}

TEST_F (PresetFlows, MissingPresetsFallBackAlongTheChain)
{
    struct Case
    {
        // Each case removes some fallbacks. expectedName is where a missing name ends up, and
        // loads says whether a file was actually read.
        const char* what;
        bool keepFactory, userDefault;
        const char* expectedName;
        bool loads;
    };
    const Case cases[] = {
        { "Factory folder in place", true, false, "Factory/Default", true },
        { "no Factory folder, User Default.bre", false, true, "Default", true },
        { "no preset file at all", false, false, "Factory/Default", false },
    };

    for (const auto& c : cases)
    {
        // Restored on each case, because the previous case may have deleted the factory folder.
        restoreFolders();
        if (! c.keepFactory)
            presets().factoryDir.deleteRecursively();
        if (c.userDefault)
            writeUserPreset ("Default", 30.0f);

        parameter (ParamIDs::zorAmount).setValueNotifyingHost (0.123f);
        // Starting from a different name makes the fallback name visible in the slot.
        peer->setSlotPresetName (0, "User/Somewhere");
        const auto before = parameterValues();

        // A name with no file and a blank name must take the same fallback chain.
        for (const auto* requested : { "Missing", "   " })
        {
            // Hidden first, so its visibility afterwards reflects this load alone.
            peer->presetFlashOverlay().setVisible (false);
            peer->applyPresetByName (requested);

            EXPECT_EQ (peer->slotPresetName (0), c.expectedName) << c.what << " / " << requested;
            EXPECT_EQ (editor_test::presetNameOf (*processor, 0), c.expectedName) << c.what;

            if (c.loads)
            {
                EXPECT_NE (parameterValues(), before) << c.what;
            }
            else
            {
                EXPECT_EQ (parameterValues(), before) << c.what << ": nothing loaded, nothing changed";
            }

            // The flash shows only when something was actually loaded, never for a name that falls
            // back without a file.
            EXPECT_EQ (peer->presetFlashOverlay().isVisible(), c.loads) << c.what;
            EXPECT_EQ (peer->dialogOverlayCount(), 0);
        }

        if (c.userDefault)
        {
            EXPECT_FLOAT_EQ (realValue (ParamIDs::zorDriveDb), 30.0f);
        }
    }
}

TEST_F (PresetFlows, LoadingKeepsBypassWithoutTellingTheHost)
{
    for (const bool liveBypass : { false, true })
    {
        // The live bypass is set before the counter exists, so this change is not counted.
        parameter (ParamIDs::bypassOn).setValueNotifyingHost (liveBypass ? 1.0f : 0.0f);
        // The preset carries the opposite bypass value, so any sign that bypass was applied from
        // the file would show.
        writeUserPreset ("Opposite", 24.0f, liveBypass ? "0" : "1");

        ChangeCounter bypassChanges (parameter (ParamIDs::bypassOn));
        peer->applyPresetByName ("User/Opposite");

        EXPECT_EQ (peer->slotPresetName (0), "User/Opposite");
        EXPECT_FLOAT_EQ (realValue (ParamIDs::zorDriveDb), 24.0f) << "the rest of the preset loaded";
        EXPECT_EQ (parameter (ParamIDs::bypassOn).getValue() > 0.5f, liveBypass);
        EXPECT_EQ (bypassChanges.changes, 0) << "bypass never moved, so the host hears nothing";
        // After a load the slot's current state counts as clean.
        EXPECT_FALSE (processor->slotDirty[0].load()) << "the load is the slot's new baseline";
    }
}

TEST_F (PresetFlows, APresetThatCannotBeLoadedChangesNothingAndSaysSo)
{
    ASSERT_TRUE (preset_test::writeText (userFile ("Broken"), "this is not a preset"));
    parameter (ParamIDs::zorAmount).setValueNotifyingHost (0.77f);
    // After the pump and tick the edit has marked the slot dirty. The failed load below must keep
    // that flag.
    pump (60);
    tick();
    ASSERT_TRUE (processor->slotDirty[0].load());
    const auto before = parameterValues();

    peer->applyPresetByName ("User/Broken");

    EXPECT_EQ (readTopQuestion().title, "Load Failed");
    EXPECT_EQ (readTopQuestion().message, "The preset could not be loaded.");
    EXPECT_EQ (readTopQuestion().buttons, juce::StringArray { "OK" });
    // The slot keeps the name it had before, Factory/Default, instead of taking User/Broken.
    EXPECT_EQ (peer->slotPresetName (0), "Factory/Default");
    EXPECT_EQ (editor_test::presetNameOf (*processor, 0), "Factory/Default");
    EXPECT_EQ (parameterValues(), before);
    EXPECT_TRUE (processor->slotDirty[0].load()) << "no new baseline";
    EXPECT_FALSE (peer->presetFlashOverlay().isVisible());

    pressReturn();
    pump();
    EXPECT_EQ (peer->dialogOverlayCount(), 0);
}

//==============================================================================
TEST_F (PresetFlows, SavingATypedNameWritesTheUserPresetAndLoadsIt)
{
    // Drive is set to a normalised value, and its real value is read back to compare after the
    // save has loaded the new preset.
    parameter (ParamIDs::zorDriveDb).setValueNotifyingHost (0.5f);
    const auto drive = realValue (ParamIDs::zorDriveDb);

    peer->askPresetNameAndSave();
    pump();
    auto* dialog = topTextDialog();
    ASSERT_NE (dialog, nullptr);
    EXPECT_EQ (dialog->titleLabel.getText(), "Save Preset");
    EXPECT_EQ (dialog->messageLabel.getText(), "Enter a name for the new preset");
    EXPECT_EQ (dialog->textEditor.getText(), "My Preset") << "a factory preset suggests a new name";
    // The range 0 to 9 covers all nine characters of "My Preset", so the first keystroke replaces
    // the whole suggestion.
    EXPECT_EQ (dialog->textEditor.getHighlightedRegion(), juce::Range<int> (0, 9));

    // This typed text is saved as "My Preset": the outer spaces are trimmed, the double inner
    // space becomes one, and the ".BRE" ending is dropped despite its upper case.
    typeText ("  My  Preset.BRE ");
    pressReturn();
    pump();

    const auto file = userFile ("My Preset");
    ASSERT_TRUE (file.existsAsFile());
    const auto text = file.loadFileAsString();
    // Once every CRLF pair is removed, no bare line feed may remain.
    EXPECT_EQ (text.replace ("\r\n", "").indexOfChar ('\n'), -1) << "CRLF line ends only";
    EXPECT_TRUE (text.contains ("\r\n"));

    int paramLines = 0;
    for (const auto& line : juce::StringArray::fromLines (text))
        if (line.trim().startsWith ("<PARAM "))
            ++paramLines;
    EXPECT_EQ (paramLines, 14);

    EXPECT_EQ (peer->slotPresetName (0), "User/My Preset");
    EXPECT_EQ (editor_test::presetNameOf (*processor, 0), "User/My Preset");
    // The name button shows the preset's own name, without the User/ prefix, with a space on each
    // side.
    EXPECT_EQ (peer->presetName().getButtonText(), " My Preset ");
    EXPECT_FALSE (peer->slotDirty (0));
    EXPECT_FALSE (processor->slotDirty[0].load());
    EXPECT_FLOAT_EQ (realValue (ParamIDs::zorDriveDb), drive);
    EXPECT_TRUE (peer->presetFlashOverlay().isVisible());
    EXPECT_EQ (peer->presetFlashOverlay().getBounds(), peer->presetName().getBounds());
    EXPECT_EQ (peer->dialogOverlayCount(), 0);
    EXPECT_TRUE (peer->presetListValid());
}

TEST_F (PresetFlows, SavingOverAnExistingPresetAsksFirst)
{
    saveAs ("My Preset");
    const auto file = userFile ("My Preset");
    ASSERT_TRUE (file.existsAsFile());
    // The bytes are kept so that each round below can tell whether the file was rewritten.
    const auto firstSave = preset_test::bytesOf (file);

    // A different drive value makes an overwriting save produce different bytes.
    parameter (ParamIDs::zorDriveDb).setValueNotifyingHost (0.9f);

    // Cancel comes first, so the overwrite round still finds the first save on disk.
    for (const bool overwrite : { false, true })
    {
        peer->askPresetNameAndSave();
        pump();
        ASSERT_NE (topTextDialog(), nullptr);
        EXPECT_EQ (topTextDialog()->textEditor.getText(), "My Preset") << "a user preset suggests its own name";
        pressReturn();
        pump();

        const auto question = readTopQuestion();
        EXPECT_EQ (question.title, "Overwrite Preset");
        EXPECT_EQ (question.message, "\"My Preset\" already exists. Overwrite it?");
        EXPECT_EQ (question.buttons, (juce::StringArray { "OVERWRITE", "CANCEL" }));
        answerTopQuestion (overwrite);

        EXPECT_EQ (peer->dialogOverlayCount(), 0);
        EXPECT_EQ (preset_test::bytesOf (file) == firstSave, ! overwrite) << overwrite;
    }

    EXPECT_EQ (peer->slotPresetName (0), "User/My Preset");
    EXPECT_FALSE (processor->slotDirty[0].load());
}

TEST_F (PresetFlows, SuggestedNamesFollowTheSlotsPreset)
{
    // A factory preset suggests the fixed "My Preset", a user preset its last path part
    // ("User/Bass/Lead" gives "Lead"), and a bare "Default" itself.
    const std::pair<const char*, const char*> cases[] = {
        { "Factory/Bass Grind", "My Preset" },
        { "User/Bass/Lead", "Lead" },
        { "User/Mine", "Mine" },
        { "Default", "Default" },
    };

    for (const auto& [slotName, suggested] : cases)
    {
        hostNamesActiveSlot (slotName);
        peer->askPresetNameAndSave();
        pump();
        ASSERT_NE (topTextDialog(), nullptr);
        EXPECT_EQ (topTextDialog()->textEditor.getText(), suggested) << slotName;
        // The text field keeps Escape, so the dialog has to be closed with its Cancel button.
        pressEscape();   // the field keeps Escape
        clickOn (topTextDialog()->cancelButton);
        EXPECT_EQ (peer->dialogOverlayCount(), 0);
    }

    EXPECT_EQ (preset_test::treeOf (presets().userDir).size(), 0) << "nothing was saved";
}

TEST_F (PresetFlows, InvalidNamesAreRefusedWithAFixedText)
{
    // "  con.bre " becomes the reserved device name "con" once it is trimmed and its ending
    // dropped. "aux" is reserved as it stands, "..." is dots only, and "  " is blank.
    for (const auto* typed : { "  con.bre ", "...", "aux", "  " })
    {
        saveAs (typed);

        const auto notice = readTopQuestion();
        EXPECT_EQ (notice.title, "Invalid Name") << typed;
        EXPECT_EQ (notice.message, invalidNameText) << typed;
        EXPECT_EQ (notice.buttons, juce::StringArray { "OK" });

        pressReturn();
        pump();
        EXPECT_EQ (peer->dialogOverlayCount(), 0);
    }

    // None of the refused names left a file behind.
    EXPECT_EQ (preset_test::treeOf (presets().userDir).size(), 0);
    EXPECT_EQ (peer->slotPresetName (0), "Factory/Default");
}

// Sixty four-byte characters fit the name's 64 characters, but not the file
// system's 255 bytes once the temporary file's ending is added.
TEST_F (PresetFlows, ANameTooLongToStoreSaysSo)
{
    // Sixty repeats give 60 characters, under the 64-character cap, but 240 UTF-8 bytes. So the
    // refusal comes from the byte length of the file name, not from the character count.
    saveAs (juce::String::repeatedString (juce::String (juce::CharPointer_UTF8 ("\xf0\x9f\x8e\xb8")), 60));

    const auto notice = readTopQuestion();
    EXPECT_EQ (notice.title, "Invalid Name");
    EXPECT_EQ (notice.message, "That preset name is too long to be stored. Use a shorter name.");
    // Snapshot of the editor with the notice open.
    zor::test::snapshot (*editor, "dialog_name_too_long");
    answerTopQuestion (true);

    EXPECT_EQ (preset_test::treeOf (presets().userDir).size(), 0);
    EXPECT_EQ (peer->slotPresetName (0), "Factory/Default");
}

TEST_F (PresetFlows, SaveFailuresShowTheirNoticeAndChangeNothing)
{
    struct Case
    {
        const char* what;
        std::function<void()> arrange;
        const char* title;
        const char* message;
    };
    const Case cases[] = {
        { "a file where the User folder belongs",
          [this] { presets().userDir.deleteRecursively(); presets().userDir.replaceWithText ("x"); },
          "Preset Folder Error", "The preset folder could not be created." },
        { "a folder with something in it where the file belongs",
          [this] { userFile ("Blocked").getChildFile ("inside").createDirectory(); },
          "Commit Error", "The preset file could not replace the target file." },
    };

    for (const auto& c : cases)
    {
        restoreFolders();
        c.arrange();
        // The tree is compared afterwards to show that the failed save added and removed nothing.
        const auto userBefore = preset_test::treeOf (presets().userDir);

        saveAs ("Blocked");

        const auto notice = readTopQuestion();
        EXPECT_EQ (notice.title, c.title) << c.what;
        EXPECT_EQ (notice.message, c.message) << c.what;
        EXPECT_EQ (notice.buttons, juce::StringArray { "OK" });
        EXPECT_EQ (peer->slotPresetName (0), "Factory/Default") << c.what;
        EXPECT_EQ (preset_test::treeOf (presets().userDir), userBefore) << c.what;

        answerTopQuestion (true);
        EXPECT_EQ (peer->dialogOverlayCount(), 0);
    }
}

//==============================================================================
TEST_F (PresetFlows, DeletingAUserPresetAsksThenLoadsTheDefault)
{
    const auto file = writeUserPreset ("Mine");
    peer->applyPresetByName ("User/Mine");
    ASSERT_EQ (peer->slotPresetName (0), "User/Mine");

    // Cancel comes first, so the confirmed round still finds the file.
    for (const bool confirm : { false, true })
    {
        peer->askDeletePreset();

        const auto question = readTopQuestion();
        EXPECT_EQ (question.title, "Delete Preset");
        EXPECT_EQ (question.message, "Are you sure you want to permanently delete\n\"User/Mine\"?");
        EXPECT_EQ (question.buttons, (juce::StringArray { "DELETE", "CANCEL" }));
        answerTopQuestion (confirm);

        EXPECT_EQ (file.existsAsFile(), ! confirm);
        EXPECT_EQ (peer->slotPresetName (0), confirm ? "Factory/Default" : "User/Mine");
    }

    // No entry is left for the deleted preset.
    for (const auto& entry : peer->presetList())
        EXPECT_NE (entry.path, "User/Mine") << "the list was rebuilt";
}

TEST_F (PresetFlows, FactoryPresetsAndAnEmptyNameAreNotDeleted)
{
    // A lower-case "factory/default" is refused too, so the factory check ignores case.
    const std::pair<const char*, const char*> cases[] = {
        { "Factory/Bass Grind", "Factory presets cannot be deleted." },
        { "factory/default", "Factory presets cannot be deleted." },
        { "", "No preset selected. Select a preset to delete." },
    };
    const auto filesBefore = preset_test::treeOf (presets().presetsRoot);

    for (const auto& [slotName, message] : cases)
    {
        peer->setSlotPresetName (0, slotName);
        peer->askDeletePreset();

        const auto notice = readTopQuestion();
        EXPECT_EQ (notice.title, "Delete Preset") << slotName;
        EXPECT_EQ (notice.message, message) << slotName;
        EXPECT_EQ (notice.buttons, juce::StringArray { "OK" });

        answerTopQuestion (true);
        // Neither a refusal nor an empty-name notice changes the slot.
        EXPECT_EQ (peer->slotPresetName (0), slotName) << "a refusal loads nothing";
    }

    EXPECT_EQ (preset_test::treeOf (presets().presetsRoot), filesBefore);
}

TEST_F (PresetFlows, TheAnswerDeletesThePresetTheQuestionNamed)
{
    const auto asked = writeUserPreset ("Asked");
    const auto other = writeUserPreset ("Other");
    peer->applyPresetByName ("User/Asked");
    peer->askDeletePreset();

    // While the question is open the host restores a state that names another preset,
    // and a preset step is tried.
    hostNamesActiveSlot ("User/Other");
    ASSERT_EQ (peer->slotPresetName (0), "User/Other");
    // Shift+Right is a preset step. It must do nothing while the question is open.
    press (juce::KeyPress (juce::KeyPress::rightKey, juce::ModifierKeys (juce::ModifierKeys::shiftModifier), 0));
    EXPECT_EQ (peer->slotPresetName (0), "User/Other") << "no preset step while a dialog is open";
    EXPECT_EQ (readTopQuestion().message, "Are you sure you want to permanently delete\n\"User/Asked\"?");

    answerTopQuestion (true);

    // Asked is gone and Other stays, although the slot named Other when the answer came.
    EXPECT_FALSE (asked.exists());
    EXPECT_TRUE (other.existsAsFile());
    EXPECT_EQ (peer->slotPresetName (0), "Factory/Default");
}

TEST_F (PresetFlows, NamesThatLeaveTheUserFolderDeleteNothing)
{
    // A file beside the presets folder that a climbing name would reach.
    const auto outside = presets().presetsRoot.getParentDirectory().getChildFile ("x.bre");
    ASSERT_TRUE (outside.replaceWithText ("keep"));
    writeUserPreset ("Mine");

    // The first three names climb out of the User folder. "Default" has no folder prefix.
    // "User/./Mine/.." comes back to the User folder itself. Factory/Default meets the factory
    // refusal.
    for (const auto* hostile : { "User/../Factory/Bass Grind", "User/../../../../x", "User/../../x", "Default",
                                 "User/./Mine/..", "Factory/Default" })
    {
        hostNamesActiveSlot (hostile);
        // The slot holds the name trimmed.
        ASSERT_EQ (peer->slotPresetName (0), juce::String (hostile).trim());
        const auto filesBefore = preset_test::treeOf (presets().presetsRoot);

        peer->askDeletePreset();
        answerTopQuestion (true);
        // The first answer either confirms the question or dismisses a refusal. A second dialog is
        // answered only if one appeared.
        if (peer->dialogOverlayCount() > 0)   // the factory refusal is a notice
            answerTopQuestion (true);

        EXPECT_EQ (preset_test::treeOf (presets().presetsRoot), filesBefore) << hostile;
        EXPECT_TRUE (outside.existsAsFile()) << hostile;
    }

    // restoreFolders resets only the preset folders, so this file outside them is removed here.
    outside.deleteFile();
}

TEST_F (PresetFlows, AFailedDeleteSaysSoAndKeepsTheSlot)
{
    const auto file = writeUserPreset ("Stuck");
    peer->applyPresetByName ("User/Stuck");
    const auto before = parameterValues();

    // The guard lives until the end of the test. Its destructor lifts the protection before the
    // fixture's teardown runs.
    const UndeletableFile guard (file);
    if (! guard.isProtected())
        GTEST_SKIP() << "this system lets every file here be deleted";

    peer->askDeletePreset();
    answerTopQuestion (true);

    const auto notice = readTopQuestion();
    EXPECT_EQ (notice.title, "Delete Preset");
    EXPECT_EQ (notice.message, "The preset could not be deleted.");
    EXPECT_EQ (notice.buttons, juce::StringArray { "OK" });
    EXPECT_TRUE (file.existsAsFile());
    // After a failed delete the slot keeps its preset and no fallback is loaded.
    EXPECT_EQ (peer->slotPresetName (0), "User/Stuck") << "Factory/Default is not loaded";
    EXPECT_EQ (parameterValues(), before);

    answerTopQuestion (true);
    EXPECT_EQ (peer->dialogOverlayCount(), 0);
}
