/*
 * Checks how operator texts become numbers and what happens when they cannot. A failed conversion
 * throws ConvertError, whose message quotes the text; the guard around a slot catches it, shows it
 * in a dialog and drops the rest of the slot. A trap ends the slot in the same way but without a
 * message. The last test covers colour words, whose bytes run blue, green, red.
 */
#include "platform/Colors.h"
#include "platform/Convert.h"
#include "platform/Guard.h"

#include "support/qt/DialogScript.h"

#include <QComboBox>
#include <QPushButton>
#include <gtest/gtest.h>

#include <optional>

using namespace vek;
using vek::test::DialogScript;

namespace {

// Gives the message of a failed conversion as a value that can be compared. "no error" makes a
// conversion that wrongly succeeds fail with a readable text; exceptions of other types pass
// through to the test.
QString MessageOf(const std::function<void()>& f)
{
    try {
        f();
    } catch (const ConvertError& e) {
        return e.message();
    }
    return "no error";
}

}  // namespace

TEST(HexTextToInt, ReadsHexWithOrWithoutPrefix)
{
    struct Case {
        const char* text;
        std::optional<int> value;  // nullopt: conversion error
    };
    // Empty or blank text is 0 here, while TextToInt refuses it. Eight digits fill the 32 bits, so
    // FFFFFFFF comes out as -1, and a ninth digit is an error. A bare "0x" and any sign are
    // refused.
    const Case cases[] = {
        {"1F", 31}, {" 1f ", 31}, {"0x1F", 31}, {"0X1f", 31}, {"", 0}, {"   ", 0}, {"7", 7},
        {"0", 0}, {"1FFE", 0x1FFE}, {"FFFFFFFF", -1}, {"0x80000000", int(0x80000000u)},
        {"100000000", std::nullopt}, {"1G", std::nullopt}, {"0x", std::nullopt}, {"x1", std::nullopt},
        {"-1", std::nullopt}, {"+1", std::nullopt}, {"1 2", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        if (c.value)
            EXPECT_EQ(HexTextToInt(c.text), *c.value);
        else
            EXPECT_EQ(MessageOf([&] { HexTextToInt(c.text); }),
                      QString("'%1' is not a valid integer value").arg(QString(c.text).trimmed()));
    }
}

TEST(TextConversion, BadTextsGiveTheOperatorMessages)
{
    EXPECT_EQ(TextToInt(" 2007 "), 2007);
    EXPECT_EQ(TextToInt("-5"), -5);
    EXPECT_EQ(MessageOf([] { TextToInt("12a"); }), "'12a' is not a valid integer value");
    EXPECT_EQ(MessageOf([] { TextToInt(""); }), "'' is not a valid integer value");
    // 4294967296 is 2 to the 32nd, the first value that 32 bits cannot hold. It must be an error,
    // not wrap round to 0.
    EXPECT_EQ(MessageOf([] { TextToInt("4294967296"); }), "'4294967296' is not a valid integer value");
    EXPECT_EQ(TextToFloat("6.875"), 6.875);
    EXPECT_EQ(MessageOf([] { TextToFloat("6,875"); }), "'6,875' is not a valid floating point value");
    // The second argument is the number of decimals kept in the integer: 128.14 with 2 gives
    // 12814.
    EXPECT_EQ(TextToScaled("128.14", 2), 12814);
    EXPECT_EQ(MessageOf([] { TextToScaled("abc", 3); }), "'abc' is not a valid floating point value");
    EXPECT_EQ(FloatToText(-19 / 10.0), "-1.9");
}

TEST(Guarded, ConversionErrorInASlotIsShownAndStopsTheSlot)
{
    DialogScript dialogs;
    QPushButton button;
    QString port = "20x7";
    bool sent = false;
    // The slot holds port by reference, so the second click converts the corrected text without a
    // new connection.
    ConnectGuarded(&button, &QPushButton::clicked, &button, [&] {
        TextToInt(port);
        sent = true;
    });

    button.click();
    EXPECT_FALSE(sent);
    ASSERT_EQ(dialogs.messages().size(), 1u);
    EXPECT_EQ(dialogs.messages()[0].text, "'20x7' is not a valid integer value");
    EXPECT_EQ(dialogs.messages()[0].icon, QMessageBox::Critical);

    port = "2007";
    button.click();
    EXPECT_TRUE(sent);
    EXPECT_EQ(dialogs.messages().size(), 1u);
}

TEST(Guarded, TrapStopsSilentlyAndSlotsMayTakeFewerArguments)
{
    DialogScript dialogs;
    QComboBox combo;
    combo.addItems({"a", "b"});
    int seen = -1;
    bool afterTrap = false;
    // Connected after the items are added, because filling an empty combo box already changes its
    // index and would run the slot too early.
    QObject::connect(&combo, &QComboBox::currentIndexChanged, &combo, Guarded([&](int index) {
        seen = index;
        CheckOrTrap(index == 0);
        afterTrap = true;
    }));

    combo.setCurrentIndex(1);
    EXPECT_EQ(seen, 1);
    EXPECT_FALSE(afterTrap);
    EXPECT_TRUE(dialogs.messages().empty());

    struct Frame : QObject {
        int clicks = 0;
        void onClick() { ++clicks; }
    };
    // The receiver's type is derived from the class that owns onClick, and onClick takes none of
    // the signal's bool. ConnectGuarded has to accept both differences.
    struct Page : Frame {
    } receiver;
    QPushButton button;
    ConnectGuarded(&button, &QPushButton::clicked, &receiver, &Frame::onClick);  // clicked(bool), base method
    button.click();
    EXPECT_EQ(receiver.clicks, 1);
    EXPECT_FALSE(RunGuarded([] { throw std::runtime_error("disk full"); }));
    // The full list is compared, so this also proves that neither the trap nor the plain click
    // above showed a message.
    EXPECT_EQ(dialogs.messageTexts(), QStringList{"disk full"});
}

TEST(BgrColor, ReadsTheWordsAsBlueGreenRed)
{
    EXPECT_EQ(BgrColor(bgr::Red), QColor(255, 0, 0));
    EXPECT_EQ(BgrColor(bgr::Green), QColor(0, 128, 0));
    EXPECT_EQ(BgrColor(bgr::Yellow), QColor(255, 255, 0));
    // The lowest byte is red: in F0CAA6 red is A6, green CA and blue F0. A word read as RGB would
    // swap red and blue.
    EXPECT_EQ(BgrColor(0xF0CAA6), QColor(0xA6, 0xCA, 0xF0));
    EXPECT_EQ(ToBgr(BgrColor(0x123456)), 0x123456u);
}
