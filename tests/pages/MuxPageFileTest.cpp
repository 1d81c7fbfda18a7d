// The single-output multiplexer's configuration file against its emulated
// unit: what Save reads into it, what Load replays, and files or units that
// leave nothing to save or load.
#include "pages/TfmMuxPage.h"

#include "PageHostDouble.h"

#include "core/AtomicFile.h"
#include "core/MuxConfigFile.h"
#include "core/PageTimeouts.h"
#include "editors/TfrPidFilter.h"
#include "pages/MuxPidPassSheet.h"
#include "pages/MuxRemoteSettings.h"
#include "platform/CatalogText.h"
#include "platform/Convert.h"
#include "support/HeadEndEmulator.h"
#include "support/RequestsSent.h"
#include "support/TestWaits.h"
#include "support/emulator/SingleOutputMuxUnits.h"
#include "support/qt/DialogScript.h"

#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstring>

using namespace vek;
using namespace vek::test;

namespace {

// Joins a page to an emulated unit over a shared state. Tests set the state to say what the unit
// holds, run a hook with a file path in place of the operator's command, then look at the file,
// the requests received, the state and the messages. The state is touched under its mutex, and
// each lock ends before a hook runs, because the unit answers from the same state during the hook.
class MuxPageFile : public ::testing::Test {
protected:
    MuxPageFile()
    {
        // The timeouts live outside the page, so they are set here before the page does any
        // exchange and stay set after the test.
        RunningPageTimeouts().out2MuxTimeoutMs = kAnsweredWaitMs;
        host.node = {true, 2, unit.ip(), unit.port()};
        page.SetHost(&host);
        page.SetTimings({kAnsweredWaitMs, kAnsweredWaitMs, kAnsweredWaitMs, kAnsweredWaitMs, 100, kAnsweredWaitMs});
        page.TabSheet32->SetTimings({kAnsweredWaitMs, kAnsweredWaitMs});
        page.TabSheet35->SetReadTimeout(kAnsweredWaitMs);
        page.RunHook(PageHook::MuxLayersToLayer1, {});
    }
    // Received requests that begin with the given head, in the order they came. A short head also
    // matches longer commands: 47 01 finds the two-byte stream id request and the ten-byte rate
    // request alike.
    std::vector<Bytes> sent(const Bytes& head)
    {
        std::vector<Bytes> out;
        for (const auto& r : unit.device().received())
            if (StartsWith(r.bytes, head))
                out.push_back(r.bytes);
        return out;
    }
    QString path(const char* name) const { return dir.filePath(name); }
    // The ASSERT leaves only this helper; a test goes on after a failed write, though it is
    // already marked as failed.
    void write(const QString& file, const Bytes& bytes) { ASSERT_TRUE(WriteFileReplacing(file.toStdString(), bytes.data(), bytes.size())); }

    QTemporaryDir dir;
    // The order of these members matters. The unit is built from the state, and the page, which
    // keeps a pointer to the host, comes last so that it is destroyed first. The starting state is
    // also what the tests count on: two programs on channel 1, six on channel 2, none on channel
    // 3, and a rate of 54 Mbit/s.
    std::shared_ptr<SingleOutputMuxState> state = SingleOutputMuxState::Plausible();
    HeadEndUnit unit{SingleOutputMuxUnit(state)};
    PageHostDouble host;
    DialogScript dialogs;
    TfmMuxPage page;
};

TEST_F(MuxPageFile, SaveReadsTheUnitsStateIntoTheImage)
{
    {
        std::lock_guard lock(state->mutex);
        // A value whose decimal digits are also valid hexadecimal ones but give another number,
        // 1234 against 0x1234 = 4660, so the check below can tell which of the two the file holds.
        state->streamId = 1234;
        // Lists are indexed from 0 while the unit's commands count channels from 1, so this is the
        // list of channel 4.
        state->pidPass[3] = {0x01, 0x01, 0x00, 0x02, 0x00};
    }
    page.RunHook(PageHook::SaveMuxFile, path("mux.bin"));
    std::vector<std::uint8_t> bytes;
    ASSERT_TRUE(ReadWholeFile(path("mux.bin").toStdString(), kMuxConfigFileSize, bytes));
    const auto image = DecodeMuxConfigFile(bytes);
    ASSERT_TRUE(image);
    EXPECT_EQ((*image->tables)[0].programCount, 2u);
    EXPECT_EQ((*image->tables)[1].programCount, 6u);
    EXPECT_EQ(image->outputCa.count, 2);
    EXPECT_EQ(image->rateMbps, 54.0);
    EXPECT_EQ(image->streamId, 0x1234u) << "the decimal digits kept as hexadecimal";
    EXPECT_EQ(image->sdt, 1);
    EXPECT_EQ(image->pidPass[3], (Bytes{0x01, 0x01, 0x00, 0x02, 0x00}));
    // A list nobody set is saved as the single byte the unit gave, not as an empty one.
    EXPECT_EQ(image->pidPass[0], Bytes{0x00});
    EXPECT_EQ(image->aux, (Bytes{0x01, 0x02, 0x03}));
    // Any message would mean that a part of the save went wrong even though the file was written.
    EXPECT_TRUE(dialogs.messages().empty());
}

// An SDT byte neither "Enable" nor "Disable" stands for is saved as the unit
// gave it and a load gives it back to the unit as saved.
TEST_F(MuxPageFile, AnSdtByteNeitherButtonStandsForIsSavedAndLoadedAsGiven)
{
    for (const std::uint8_t sdt : {std::uint8_t(0), std::uint8_t(1), std::uint8_t(2), std::uint8_t(0xFF)}) {
        SCOPED_TRACE(int(sdt));
        {
            std::lock_guard lock(state->mutex);
            state->sdt = sdt;
        }
        page.RunHook(PageHook::SaveMuxFile, path("sdt.bin"));
        std::vector<std::uint8_t> bytes;
        ASSERT_TRUE(ReadWholeFile(path("sdt.bin").toStdString(), kMuxConfigFileSize, bytes));
        const auto image = DecodeMuxConfigFile(bytes);
        ASSERT_TRUE(image);
        EXPECT_EQ(image->sdt, sdt);
        {
            std::lock_guard lock(state->mutex);
            // Moves the unit to a value the file does not hold, 0 when 1 was saved and 1
            // otherwise. Without this the last check would pass even if the load sent nothing.
            state->sdt = sdt == 1 ? 0 : 1;
        }
        page.RunHook(PageHook::LoadMuxFile, path("sdt.bin"));
        std::lock_guard lock(state->mutex);
        EXPECT_EQ(state->sdt, sdt);
    }
    // Checked once for all four values: each load is compared with the unit afterwards and would
    // have told a difference.
    EXPECT_TRUE(dialogs.messages().empty());
}

TEST_F(MuxPageFile, ASaveWithoutAnAnswerIsReportedAndWritesNoFile)
{
    struct Case {
        const char* what;
        std::function<void(SingleOutputMuxState&)> silence;
    };
    // Channel index 4 is an arbitrary one of the outputs: one list that does not come is enough to
    // give up the whole save.
    const Case cases[] = {
        {"an output list", [](SingleOutputMuxState& s) { s.silentChannel[4] = true; }},
        {"the PID pass lists", [](SingleOutputMuxState& s) { s.pidPassSilent = true; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        {
            std::lock_guard lock(state->mutex);
            // The state outlives the loop pass, so the silence of the case before is lifted before
            // the next one is set. Otherwise the second case would still fail because of the
            // first.
            state->silentChannel = {};
            state->pidPassSilent = false;
            c.silence(*state);
        }
        const std::size_t asked = dialogs.messages().size();
        page.RunHook(PageHook::SaveMuxFile, path(c.what));
        EXPECT_FALSE(QFile::exists(path(c.what)));
        EXPECT_EQ(dialogs.messages().size(), asked + 1);
    }
}

// Loses one request exactly as it is sent.
class LoseRequest : public RequestJudge {
public:
    explicit LoseRequest(Bytes request) : request_(std::move(request)) {}
    // Compares the whole request, not its head. The stream id request 47 01 is also how the rate
    // request begins, so a match by head would lose both and the cases below could not tell them
    // apart. A request the unit would leave silent anyway stays silent.
    RequestFate Judge(const Bytes& request, bool silent) override
    {
        return silent || request == request_ ? RequestFate::Silenced : RequestFate::Answered;
    }

private:
    Bytes request_;
};

TEST_F(MuxPageFile, ASaveWhoseSettingsDidNotComeWritesNoFile)
{
    const struct {
        const char* what;
        // The request as the page sends it, byte for byte; a change in its length or zero bytes
        // would let it through and the case would fail.
        Bytes lost;
    } cases[] = {
        {"the rate", B({0x47, 0x01, 0, 0, 0, 0, 0, 0, 0, 0})},
        {"the stream id", B({0x47, 0x01})},
        {"the SDT switch", B({0x47, 0x43, 0x10, 0x00})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        LoseRequest judge(c.lost);
        unit.SetJudge(&judge);
        const std::size_t asked = dialogs.messages().size();
        page.RunHook(PageHook::SaveMuxFile, path(c.what));
        // The unit keeps only a pointer to the judge, which ends with this loop pass. It is taken
        // back before the ASSERT below, which could leave the test early.
        unit.SetJudge(nullptr);
        EXPECT_FALSE(QFile::exists(path(c.what)));
        ASSERT_EQ(dialogs.messages().size(), asked + 1);
        EXPECT_EQ(dialogs.messageTexts().back(),
                  "The unit's output rate, stream id or SDT setting did not come; nothing was saved.");
    }
}

TEST_F(MuxPageFile, LoadReplaysTheImageInItsOrder)
{
    MuxConfigImage image;
    // Index 1 is channel 2. Only this table is filled, so every program write seen later has to be
    // for that channel.
    ProgramTable& ch2 = (*image.tables)[1];
    ch2.programCount = 3;
    for (std::uint32_t i = 0; i < 3; ++i) {
        ProgramRecord& r = ch2.programs[i];
        r.channel = 2;
        r.index = i;
        r.pmtPid = std::uint16_t(0x100 + i);
        r.programNumber = 0x20 + i;
        // The longest name the unit's field takes: 15 characters, with the closing zero only in
        // the record.
        std::strcpy(r.name, "Fifteen bytes!!");
    }
    // Each stream becomes a 16-bit word with the type above a 13-bit PID, low byte first. Type 2
    // with PID 0x201 gives 0x4201, sent as 01 42; type 4 with PID 0x202 gives 0x8202, sent as 02
    // 82. These are the bytes expected further down.
    ch2.programs[1].streamCount = 2;
    ch2.programs[1].streamTypes[0] = 2;
    ch2.programs[1].streamPids[0] = 0x201;
    ch2.programs[1].streamTypes[1] = 4;
    ch2.programs[1].streamPids[1] = 0x202;
    // Set on the third program alone, so that its place in the routing table can be checked.
    ch2.programs[2].outputSelection = 1;
    image.rateMbps = 38.5;
    image.streamId = 0x1234;
    image.sdt = 0;
    image.pidPass[0] = {0x01, 0x00, 0x21, 0x01, 0x21};
    image.aux = {0xB0, 0xB1};
    write(path("load.bin"), EncodeMuxConfigFile(image));
    unit.device().clearReceived();
    // The spy has to be in place before the load, since it only counts clicks from here on.
    QSignalSpy filterRefresh(page.frPidFilter1->btnGetPidFilterTable, &QPushButton::clicked);

    page.RunHook(PageHook::LoadMuxFile, path("load.bin"));
    EXPECT_EQ(page.TabSheet32->Edit19->text(), "1234");
    // The digits saved as 0x1234 go back through the edit as the decimal number 1234, which is
    // 0x04D2.
    EXPECT_EQ(sent({0x47, 0x05}), std::vector<Bytes>{(Bytes{0x47, 0x05, 0x04, 0xD2})});
    // The rate is sent in kbit/s as three bytes, highest first: 38.5 becomes 38500, or 0x009664.
    EXPECT_EQ(sent({0x47, 0x02}), std::vector<Bytes>{(Bytes{0x47, 0x02, 0x00, 0x96, 0x64})});
    const auto route = sent({0x47, 0x06});
    ASSERT_EQ(route.size(), 1u);
    // Two command bytes and 32 bytes for each of eight channels. The third program of channel 2
    // therefore lies at 2 + 32 + 2 = 36.
    EXPECT_EQ(route[0].size(), 258u);
    EXPECT_EQ(route[0][2 + 32 + 2], 1);

    const auto writes = sent({0x47, 0x07});
    // One write for each program the count covers, and none for the remaining records of the
    // table.
    ASSERT_EQ(writes.size(), 3u);
    for (const Bytes& w : writes) {
        EXPECT_EQ(w.size(), 44u);
        EXPECT_EQ(w[2], 2);
    }
    // Programs are numbered from 1 on the wire, so the record with index 1 goes out as program 2.
    EXPECT_EQ(writes[1][3], 2);
    // Two stream words, then six zero words; the name fills its 15 bytes.
    EXPECT_EQ(Bytes(writes[1].begin() + 8, writes[1].begin() + 24),
              (Bytes{0x01, 0x42, 0x02, 0x82, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(std::string(writes[1].begin() + 24, writes[1].begin() + 39), "Fifteen bytes!!");
    EXPECT_EQ(writes[1][39], 0);

    // The PID pass lists go as stored (an empty one as 47 12 ch), then are read again.
    const auto pidWrites = sent({0x47, 0x12});
    // All eight lists are written, the empty ones too, so a list the unit already has is cleared
    // when the file has none.
    ASSERT_EQ(pidWrites.size(), 8u);
    EXPECT_EQ(pidWrites[0], (Bytes{0x47, 0x12, 0x01, 0x01, 0x00, 0x21, 0x01, 0x21}));
    EXPECT_EQ(pidWrites[3], (Bytes{0x47, 0x12, 0x04}));
    // Read by the PID page's Refresh, and again by the check that the unit holds the file.
    EXPECT_EQ(sent({0x47, 0x13}).size(), 16u);
    // The last write awaits no answer: it may still be on its way.
    ASSERT_TRUE(unit.device().waitForRequestsWith({0x47, 0x43, 0x11, 0x01}, 1, std::chrono::seconds(5)));
    EXPECT_EQ(sent({0x47, 0x43, 0x11, 0x01}), std::vector<Bytes>{(Bytes{0x47, 0x43, 0x11, 0x01, 0xB0, 0xB1})});
    // Then the PID filter's Refresh, which this unit leaves without a command,
    // and the unit read again: its last request the block behind 47 43 11.
    EXPECT_EQ(filterRefresh.count(), 1);
    EXPECT_EQ(unit.device().received().back().bytes, (Bytes{0x47, 0x43, 0x11, 0x00}));
    // This unit keeps six programs on channel 2, not the file's three.
    EXPECT_EQ(dialogs.messageTexts(), QStringList{"Setting failure"});
}

TEST_F(MuxPageFile, ALoadIsToldAsFailedUnlessTheUnitHoldsTheWholeFile)
{
    page.RunHook(PageHook::SaveMuxFile, path("saved.bin"));
    // The file has to be whole before the cases use it, because every load below is judged against
    // it.
    ASSERT_TRUE(dialogs.messages().empty());
    // The unit moves on; loading the file is to bring back every part of it.
    const auto moveOn = [this] {
        // Touches each part that a case below may lose, so a lost write leaves a difference to
        // find. The letter goes into the first name byte of channel 2's third program, which is
        // the write 47 07 02 03, and the PID list is that of channel 1, the write 47 12 01. The
        // lock ends when the lambda returns, before the load starts.
        std::lock_guard lock(state->mutex);
        state->outputKbps = 38500;
        state->streamId = 7;
        state->sdt = 0;
        state->channels[1][2].entry[20] = 'Q';
        state->pidPass[0] = {0x01, 0x00, 0x21, 0x01, 0x21};
        state->auxBlock = {0x09};
    };
    const struct {
        const char* what;
        // A head and not a whole request, so the case holds whatever values the write carries.
        Bytes lost;  // empty: nothing lost
    } cases[] = {
        {"nothing lost", {}},
        {"the rate", B({0x47, 0x02})},
        {"the stream id", B({0x47, 0x05})},
        {"a program", B({0x47, 0x07, 0x02, 0x03})},
        {"a PID pass list", B({0x47, 0x12, 0x01})},
        {"the block behind 47 43 11", B({0x47, 0x43, 0x11, 0x01})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Run again for each case, since the load before has put most or all of the values back.
        moveOn();
        PrefixLoss judge(c.lost);
        // An empty head begins every request, so for the case without a loss no judge is set at
        // all.
        if (!c.lost.empty())
            unit.SetJudge(&judge);
        const std::size_t asked = dialogs.messages().size();
        page.RunHook(PageHook::LoadMuxFile, path("saved.bin"));
        unit.SetJudge(nullptr);
        if (c.lost.empty()) {
            EXPECT_EQ(dialogs.messages().size(), asked) << "a whole load is told nothing";
            std::lock_guard lock(state->mutex);
            EXPECT_EQ(state->outputKbps, 54000u);
            EXPECT_EQ(state->auxBlock, (Bytes{0x01, 0x02, 0x03}));
        } else {
            ASSERT_EQ(dialogs.messages().size(), asked + 1);
            // The block behind 47 43 11 is written without waiting for an answer, so its loss can
            // only show when the unit is read again after the load. The message is the same
            // whichever part is missing.
            EXPECT_EQ(dialogs.messageTexts().back(), "Setting failure");
        }
    }
}

TEST_F(MuxPageFile, ALoadIsToldNothingWhenTheUnitHoldsTheFileWhateverEarlierListsLeft)
{
    // Another page, as after a restart: its tables hold nothing yet.
    const auto loadOnAFreshPage = [this](const QString& file) {
        PageHostDouble freshHost;
        // The node is copied, so both pages talk to the same unit. The second page shares no
        // tables with the fixture's, and its messages still reach the same script.
        freshHost.node = host.node;
        TfmMuxPage fresh;
        fresh.SetHost(&freshHost);
        fresh.SetTimings({kAnsweredWaitMs, kAnsweredWaitMs, kAnsweredWaitMs, kAnsweredWaitMs, 100, kAnsweredWaitMs});
        fresh.TabSheet32->SetTimings({kAnsweredWaitMs, kAnsweredWaitMs});
        fresh.TabSheet35->SetReadTimeout(kAnsweredWaitMs);
        fresh.RunHook(PageHook::MuxLayersToLayer1, {});
        fresh.RunHook(PageHook::LoadMuxFile, file);
    };
    const struct {
        const char* what;
        std::function<void()> load;
    } cases[] = {
        {"saved after a longer list of the channel",
         [&] {
             // Fills the page's table with the six programs of channel 2 before the unit shrinks
             // to three. The save then runs over a table that has held records 4 to 6, and what is
             // left of them must not make a later load look incomplete.
             page.RunHook(PageHook::ReadMuxOutputs, {});
             {
                 std::lock_guard lock(state->mutex);
                 state->channels[1].resize(3);
             }
             page.RunHook(PageHook::SaveMuxFile, path("shorter.bin"));
             loadOnAFreshPage(path("shorter.bin"));
         }},
        {"a file with a routed record past a channel's count",
         [&] {
             page.RunHook(PageHook::SaveMuxFile, path("saved.bin"));
             std::vector<std::uint8_t> bytes;
             ASSERT_TRUE(ReadWholeFile(path("saved.bin").toStdString(), kMuxConfigFileSize, bytes));
             auto image = DecodeMuxConfigFile(bytes);
             ASSERT_TRUE(image);
             // The program count of channel 3 stays 0 while its first record is filled in, as if a
             // longer list had been there. A load that looked at the records without the count
             // would route this program and then miss it on the unit.
             ProgramRecord& stale = (*image->tables)[2].programs[0];
             ASSERT_EQ((*image->tables)[2].programCount, 0u);
             stale.pmtPid = 0x777;
             std::strcpy(stale.name, "Gone");
             stale.outputSelection = 1;
             write(path("stale.bin"), EncodeMuxConfigFile(*image));
             unit.device().clearReceived();
             page.RunHook(PageHook::LoadMuxFile, path("stale.bin"));
             const auto route = sent({0x47, 0x06});
             ASSERT_EQ(route.size(), 1u);
             // Channel 3 starts at 2 + 2 * 32 = 66 in the routing table, and its first program
             // must stay at 0 although the record selects an output.
             EXPECT_EQ(route[0][2 + 2 * 32], 0) << "channel 3 lists no program to route";
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::size_t told = dialogs.messages().size();
        c.load();
        // Only the messages of this case, as the script still holds those told earlier. Comparing
        // with an empty list prints the text if there is one.
        EXPECT_EQ(dialogs.messageTexts().mid(int(told)), QStringList{}) << "the unit holds the whole file";
    }
}

// A file without the image's magic is no image and is passed over; one with
// it that the page cannot replay is a damaged file, told. Neither sends.
TEST_F(MuxPageFile, AFileThePageCannotReplaySendsNothing)
{
    // A default image encodes to a valid file, so each variant below fails only for the bytes
    // changed in it.
    const Bytes good = EncodeMuxConfigFile(MuxConfigImage{});
    Bytes wrongMagic = good;
    wrongMagic[0] = 'X';
    Bytes tooManyPrograms = good;
    tooManyPrograms[8] = 129;
    Bytes countsAll = good;
    countsAll[8] = 0xFF;
    countsAll[9] = 0xFF;
    // The start is kept and the end is missing, so the file is recognised as an image and then
    // found damaged.
    const Bytes short16(good.begin(), good.end() - 16);
    struct Case {
        const char* name;
        Bytes bytes;
        bool told;
    };
    const Case cases[] = {
        {"magic.bin", wrongMagic, false},     {"zeros.bin", Bytes(1000, 0), false},
        {"count.bin", tooManyPrograms, true}, {"ffff.bin", countsAll, true},
        {"short.bin", short16, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        write(path(c.name), c.bytes);
        unit.device().clearReceived();
        // A script of its own for each file, so the check for no message covers this load alone.
        DialogScript told;
        bool refused = false;
        // A damaged file ends the hook with an exception whose message names the file; one without
        // the magic returns normally. Any other exception type is not caught here and fails the
        // test.
        try {
            page.RunHook(PageHook::LoadMuxFile, path(c.name));
        } catch (const ConvertError& error) {
            refused = true;
            EXPECT_EQ(error.message(), CatalogFormat(MsgId::FmtFileNotLoaded, path(c.name)));
        }
        EXPECT_EQ(refused, c.told) << "the load ends as failed, with the file named";
        EXPECT_TRUE(unit.device().received().empty());
        EXPECT_TRUE(told.messages().empty()) << "the command tells it once, where it ends";
    }
}

}  // namespace

TEST_F(MuxPageFile, ALoadSendsEachSavedNameWithAllItsBytes)
{
    const struct {
        const char* what;
        // The second name has a zero as its second byte. Handling it as a C string anywhere
        // between the unit, the file and the write would leave only 0x10.
        Bytes name;  // fills the front of the 15-byte field
    } cases[] = {
        {"a Latin name", B({'N', 'e', 'w', 's'})},
        {"a DVB name with a zero byte inside", B({0x10, 0x00, 0x05, 0xBD, 0xDE, 0xD2})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes field(15, 0);
        std::copy(c.name.begin(), c.name.end(), field.begin());
        {
            std::lock_guard lock(state->mutex);
            // The name takes bytes 20 to 34 of a program entry. In the write command it starts at
            // 24, because four bytes precede the entry: 47 07, the channel and the program number.
            std::copy(field.begin(), field.end(), state->channels[1][0].entry.begin() + 20);
        }
        page.RunHook(PageHook::SaveMuxFile, path("names.bin"));
        {
            std::lock_guard lock(state->mutex);
            // Overwrites the name after the save, so the original can only come back through the
            // load.
            std::fill_n(state->channels[1][0].entry.begin() + 20, 15, std::uint8_t('Q'));
        }
        unit.device().clearReceived();
        page.RunHook(PageHook::LoadMuxFile, path("names.bin"));

        const auto writes = sent({0x47, 0x07, 0x02, 0x01});
        ASSERT_EQ(writes.size(), 1u);
        EXPECT_EQ(Bytes(writes[0].begin() + 24, writes[0].begin() + 39), field);
        std::lock_guard lock(state->mutex);
        // The write is checked first and the unit's own entry here, which shows that the name was
        // also accepted in its place.
        EXPECT_EQ(Bytes(state->channels[1][0].entry.begin() + 20, state->channels[1][0].entry.begin() + 35), field);
    }
    EXPECT_TRUE(dialogs.messages().empty());
}

// A program name of the file is sent whole, or refused before anything is
// sent, naming the field, when it runs past the unit's 15-byte field; never
// cut to what fits. A name ending within the field goes with the field's
// bytes as the file holds them (a name a unit listed with a zero inside comes
// back whole); bytes beyond the field behind its zero are no part of it: they
// neither go to the unit nor make it refused.
TEST_F(MuxPageFile, AFileNameIsSentWholeOrRefusedAndBytesBehindItsZeroStayBehind)
{
    // Builds the whole name field, including its last byte, as a file might hold it. Stray bytes
    // are laid over the zeros from strayAt on, so strayAt has to lie behind the name's closing
    // zero; with no stray text the offset does not matter.
    const auto field = [](std::string_view name, std::size_t strayAt = 0, std::string_view stray = {}) {
        Bytes out(kMaxNameChars + 1, 0);
        std::copy(name.begin(), name.end(), out.begin());
        std::copy(stray.begin(), stray.end(), out.begin() + std::ptrdiff_t(strayAt));
        return out;
    };
    // The expected 15 bytes, filled up with zeros. The argument must not be longer than that. A
    // text with zeros inside needs an explicit length, as in the "Short" case with 11: five
    // letters, three zeros and "xyz".
    const auto sentAs = [](std::string_view name) {
        Bytes out(15, 0);
        std::copy(name.begin(), name.end(), out.begin());
        return out;
    };
    const struct {
        const char* what;
        Bytes field;        // the record's name field as the file holds it
        Bytes sent;         // the 15 name bytes of the write; empty: refused
        const char* shown;  // the name the refusal shows
    } cases[] = {
        {"fifteen bytes", field("Fifteen bytes!!"), sentAs("Fifteen bytes!!"), nullptr},
        {"sixteen bytes", field("Sixteen bytes!!!"), {}, "Sixteen bytes!!!"},
        {"thirty-one bytes", field("A name of thirty-one bytes long"), {}, "A name of thirty-one bytes long"},
        {"bytes behind the zero within 15", field("Short", 8, "xyz"), sentAs(std::string_view("Short\0\0\0xyz", 11)),
         nullptr},
        {"stray bytes behind the zero beyond 15", field("Short", 20, "old tail"), sentAs("Short"), nullptr},
        {"fifteen bytes, stray bytes behind the zero", field("Fifteen bytes!!", 17, "tail"),
         sentAs("Fifteen bytes!!"), nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        MuxConfigImage image;
        ProgramTable& ch3 = (*image.tables)[2];
        ch3.programCount = 2;
        for (std::uint32_t i = 0; i < 2; ++i) {
            ch3.programs[i].channel = 3;
            ch3.programs[i].index = i;
        }
        // The first program always fits. When the second is refused, the empty request list below
        // therefore shows that names are checked before the first write and not one by one on the
        // way.
        std::strcpy(ch3.programs[0].name, "Short");
        // Copies the full field and not a string, so that the bytes behind the zero reach the
        // file.
        std::copy(c.field.begin(), c.field.end(), ch3.programs[1].name);
        write(path("long.bin"), EncodeMuxConfigFile(image));
        unit.device().clearReceived();
        DialogScript told;
        page.RunHook(PageHook::LoadMuxFile, path("long.bin"));
        if (!c.sent.empty()) {
            const auto writes = sent({0x47, 0x07, 0x03, 0x02});
            ASSERT_EQ(writes.size(), 1u);
            EXPECT_EQ(Bytes(writes[0].begin() + 24, writes[0].begin() + 39), c.sent);
            // Looks only for the refusal, using its text with an empty field name. Other messages
            // are left aside, since the unit may differ from this mostly empty image and the load
            // may then be told as failed.
            EXPECT_EQ(told.messageTexts().filter(CatalogFormat(MsgId::FmtFieldDoesNotFit, QString())), QStringList{});
            continue;
        }
        // Nothing at all may have gone out, neither the rate nor the routing, so a refused file
        // leaves the unit as it was.
        EXPECT_TRUE(unit.device().received().empty());
        // One message, with the complete name from the file, including the part beyond 15 bytes,
        // so the operator can tell which program to shorten.
        EXPECT_EQ(told.messageTexts(),
                  QStringList{CatalogFormat(MsgId::FmtFieldDoesNotFit,
                                            CatalogText(MsgId::ProgramName) + ' ' + QString::fromLatin1(c.shown))});
    }
}
