#pragma once
// An IPQAM frame on its own, told the address of a scripted unit, with its
// card pages built. Tests of a silent unit shorten the waits with quickSilence.
#include "devices/ipqam/IpqamFrame.h"
#include "devices/ipqam/IpqamMembers.h"
#include "devices/ipqam/IpqamCardPage.h"
#include "frames/TDevMange.h"
#include "support/FakeDevice.h"
#include "support/qt/EventWait.h"

#include <QGroupBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace vek::test {

// The layout reply's leading big-endian words, padded to 256 bytes.
inline Bytes LayoutBlock(std::initializer_list<std::uint32_t> words)
{
    Bytes block(256, 0);
    std::size_t at = 0;
    for (std::uint32_t w : words) {
        block[at++] = static_cast<std::uint8_t>(w >> 24);
        block[at++] = static_cast<std::uint8_t>(w >> 16);
        block[at++] = static_cast<std::uint8_t>(w >> 8);
        block[at++] = static_cast<std::uint8_t>(w);
    }
    return block;
}

inline QStringList OutputItems(const IpqamCardPage& page)
{
    QStringList items;
    for (int i = 0; i < page.TabSet1->count(); ++i)
        items << page.TabSet1->tabText(i);
    return items;
}

// The titles of the group boxes a card shows.
inline QStringList ShownGroups(const IpqamCardPage& page)
{
    QStringList titles;
    for (int box = 1; box <= 3; ++box)
        if (!page.channelGroup->GroupBox(box)->isHidden())
            titles << page.channelGroup->GroupBox(box)->title();
    return titles;
}

// A frame of one member on a scripted unit of its type.
class IpqamUnitFrame {
public:
    explicit IpqamUnitFrame(int typeCode)
        : frame(static_cast<IpqamFrame*>(CreateIpqamFrame(typeCode, nullptr)))
    {
        frame->SetAddress(dev.ip(), dev.port());
        frame->LoadCaptions();
        // The port groups of these members probe the mode word on every
        // activation: an identity of no mode answers them at once.
        if (IpqamMemberOf(typeCode).portGroup.annexProbe)
            dev.onPrefix(B({0x47, 0x0F}), FakeDevice::EchoHead(2, Bytes(28, 0)));
    }
    ~IpqamUnitFrame() { GetDevMange().Remove(dev.ip(), frame->GetDevType()); }

    std::uint8_t t() const { return static_cast<std::uint8_t>(frame->GetDevType()); }
    void online() { GetDevMange().Add(dev.ip(), frame->GetDevType()); }
    // Activates the frame without its poll timer, so only the test ticks.
    void activate()
    {
        frame->SetActive(true);
        frame->Timer1->stop();
    }
    // One tick of the frame's poll, until what it asked is shown.
    void poll()
    {
        frame->RefreshStatus();
        EXPECT_TRUE(ProcessEventsUntil([this] {
            for (int n = 1; n <= frame->CardCount(); ++n)
                if (card(n).StatusPollRunning())
                    return false;
            return true;
        }));
        QApplication::processEvents();
    }
    // Requests give up after 100 ms: for units that do not answer.
    void quickSilence() { frame->Device().SetTimeoutCap(100); }
    // Writes whose reply no one reads are answered, so they do not wait.
    void echoWrites(std::initializer_list<std::uint8_t> commands)
    {
        for (std::uint8_t command : commands)
            dev.onPrefix({0x47, t(), command}, FakeDevice::EchoHead(3));
    }
    void answerLayout(const Bytes& block) { dev.onPrefix(B({0x47, t(), 0x1B}), FakeDevice::EchoHead(3, block)); }
    IpqamCardPage& card(int number) const { return *frame->CardPage(number - 1); }

    // Waits until the unit has taken total datagrams: a request whose reply
    // is not awaited may still be on its way when the page is done with it.
    bool took(std::size_t total) const { return dev.waitForRequests(total, std::chrono::seconds(5)); }

    // The requests the unit received that start with prefix, in order.
    std::vector<Bytes> requests(const Bytes& prefix) const
    {
        std::vector<Bytes> out;
        for (const auto& r : dev.received())
            if (r.bytes.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), r.bytes.begin()))
                out.push_back(r.bytes);
        return out;
    }

    FakeDevice dev;
    std::unique_ptr<IpqamFrame> frame;
};

}  // namespace vek::test
