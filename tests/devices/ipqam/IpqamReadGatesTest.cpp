// Every write path of the IPQAM pages sends only what its Get read from the
// unit (and output) now addressed: never before a read, never after a read
// that failed, never after the frame moved to another unit. Each path is
// driven on an emulated unit; a refused press is made on a button forced
// enabled, as a stale button would be pressed.
#include "devices/ipqam/FirstGenerationRemuxPage.h"
#include "devices/ipqam/IpqamFrame.h"
#include "devices/ipqam/IpqamRemuxPage.h"
#include "devices/ipqam/TfmD4FMul.h"
#include "frames/TDevMange.h"
#include "platform/CatalogText.h"
#include "support/HeadEndEmulator.h"
#include "support/emulator/IpqamUnits.h"
#include "support/qt/DialogScript.h"

#include <QListWidget>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>

using namespace vek;
using namespace vek::test;

namespace {

// A write path: its Get and Set buttons on a frame of its type, and the
// command bytes its Set sends.
struct GatedWritePath {
    const char* name;
    int type;
    std::function<QAbstractButton*(IpqamFrame&)> get;
    std::function<QAbstractButton*(IpqamFrame&)> set;
    std::set<int> writes;
};

template <class Page>
Page& GatedRemuxOf(IpqamFrame& frame)
{
    auto* page = dynamic_cast<Page*>(frame.CardPage(0)->remuxPage);
    if (!page)
        throw std::logic_error("no remux page of that kind");
    return *page;
}

const std::vector<GatedWritePath>& GatedWritePaths()
{
    static const std::vector<GatedWritePath> paths = {
        {"frame service address", 0x91, [](IpqamFrame& f) { return f.btnGet; },
         [](IpqamFrame& f) { return f.btnSet; }, {0x19}},
        {"card service address", 0x90, [](IpqamFrame& f) { return f.CardPage(1)->btnGet; },
         [](IpqamFrame& f) { return f.CardPage(1)->btnSet; }, {0x19}},
        {"card gateway", 0x4A, [](IpqamFrame& f) { return f.CardPage(1)->btnGetXX; },
         [](IpqamFrame& f) { return f.CardPage(1)->btnSetXX; }, {0x21}},
        {"remux output parameters and IP scrambler", 0x4A,
         [](IpqamFrame& f) { return GatedRemuxOf<IpqamRemuxPage>(f).btnGetParams; },
         [](IpqamFrame& f) { return GatedRemuxOf<IpqamRemuxPage>(f).btnSetParams; }, {0x0F, 0x2E}},
        {"first-generation parameters and PID mapping", 0x90,
         [](IpqamFrame& f) { return GatedRemuxOf<FirstGenerationRemuxPage>(f).btnGetParams; },
         [](IpqamFrame& f) { return GatedRemuxOf<FirstGenerationRemuxPage>(f).btnSetParams; }, {0x0F, 0x24}},
        {"input selection", 0x4F, [](IpqamFrame& f) { return GatedRemuxOf<TfmD4FMul>(f).btnInputSelectGet; },
         [](IpqamFrame& f) { return GatedRemuxOf<TfmD4FMul>(f).btnInputSelectSet; }, {0x25}},
    };
    return paths;
}

// A frame of the path's type on emulated unit a, with b ready as another unit.
class GatedFrame {
public:
    explicit GatedFrame(int type)
        : a(IpqamUnit(type)), b(IpqamUnit(type)),
          frame(static_cast<IpqamFrame*>(CreateIpqamFrame(type, nullptr)))
    {
        frame->SetAddress(a.ip(), a.port());
        frame->LoadCaptions();
        frame->Device().SetTimeoutCap(100);  // only silent requests wait this long
    }

    // The requests unit got with a command byte among commands.
    static int Writes(HeadEndUnit& unit, const std::set<int>& commands)
    {
        int n = 0;
        for (const auto& r : unit.device().received())
            n += r.bytes.size() >= 3 && r.bytes[0] == 0x47 && commands.count(r.bytes[2]) ? 1 : 0;
        return n;
    }
    // The press of a button the page should have kept disabled; a gate that
    // sees it says the unit must be read first.
    static void PressAnyway(QAbstractButton* button)
    {
        button->setEnabled(true);
        DialogScript dialogs;
        button->click();
        for (const QString& text : dialogs.messageTexts())
            EXPECT_EQ(text, CatalogText(MsgId::ParamsNotReadPressGet));
    }

    HeadEndUnit a;
    HeadEndUnit b;
    std::unique_ptr<IpqamFrame> frame;
};

}  // namespace

TEST(IpqamReadGates, ASetAfterAGoodGetWritesAndIsEnabled)
{
    for (const GatedWritePath& path : GatedWritePaths()) {
        SCOPED_TRACE(path.name);
        GatedFrame unit(path.type);
        path.get(*unit.frame)->click();
        ASSERT_TRUE(path.set(*unit.frame)->isEnabled());
        path.set(*unit.frame)->click();
        EXPECT_GT(GatedFrame::Writes(unit.a, path.writes), 0);
    }
}

TEST(IpqamReadGates, NothingIsWrittenBeforeAGet)
{
    for (const GatedWritePath& path : GatedWritePaths()) {
        SCOPED_TRACE(path.name);
        GatedFrame unit(path.type);
        EXPECT_FALSE(path.set(*unit.frame)->isEnabled());
        GatedFrame::PressAnyway(path.set(*unit.frame));
        EXPECT_EQ(GatedFrame::Writes(unit.a, path.writes), 0);
    }
}

TEST(IpqamReadGates, AFailedGetKeepsTheShownValuesFromBeingWritten)
{
    for (const GatedWritePath& path : GatedWritePaths()) {
        SCOPED_TRACE(path.name);
        GatedFrame unit(path.type);
        path.get(*unit.frame)->click();
        unit.a.SetSilent(true);
        {
            DialogScript dialogs;  // the pages that say a read failed
            path.get(*unit.frame)->click();
        }
        unit.a.SetSilent(false);
        EXPECT_FALSE(path.set(*unit.frame)->isEnabled());
        GatedFrame::PressAnyway(path.set(*unit.frame));
        EXPECT_EQ(GatedFrame::Writes(unit.a, path.writes), 0);
    }
}

TEST(IpqamReadGates, WhatWasReadFromOneUnitNeverReachesAnother)
{
    for (const GatedWritePath& path : GatedWritePaths()) {
        SCOPED_TRACE(path.name);
        GatedFrame unit(path.type);
        path.get(*unit.frame)->click();
        unit.frame->SetAddress(unit.b.ip(), unit.b.port());
        EXPECT_FALSE(path.set(*unit.frame)->isEnabled());
        GatedFrame::PressAnyway(path.set(*unit.frame));
        EXPECT_EQ(GatedFrame::Writes(unit.b, path.writes), 0);
        EXPECT_EQ(GatedFrame::Writes(unit.a, path.writes), 0);
    }
}
