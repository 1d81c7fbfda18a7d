#pragma once
// The status fields the decoder and transcoder lists show, and the program
// to decode, each with a value no item of its list offers, read by Get or
// brought by a poll. Both units keep the fields at the same places of their
// parameter block. Also the PID pass dialog's answer to a row whose output
// its list lacks.
#include "editors/TransparentTransmitDialogs.h"
#include "support/qt/DialogScript.h"

#include <QComboBox>
#include <QLineEdit>

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace vek::test {

struct OfferedValueCase {
    const char* name;
    std::size_t offset;
    int value;  // little-endian over width bytes
    std::size_t width;
    bool fromPoll;  // else from the Get

    std::string Trace() const { return std::string(name) + (fromPoll ? " polled" : " read"); }

    // The block with this case's value put in.
    std::vector<std::uint8_t> Into(std::vector<std::uint8_t> block) const
    {
        for (std::size_t i = 0; i < width; ++i)
            block[offset + i] = static_cast<std::uint8_t>(value >> (8 * i));
        return block;
    }

    // What an unedited Set sends after the unit gave this case's value: the
    // block as read, the value as the unit gave it, the gauges' bytes as 0.
    std::vector<std::uint8_t> SentBack(const std::vector<std::uint8_t>& read) const
    {
        std::vector<std::uint8_t> expected = Into(read);
        expected[92] = expected[93] = 0;
        return expected;
    }

    // The list that shows the field, and the edit that mirrors it (none for
    // the program to decode).
    template <class Frame>
    std::pair<QComboBox*, QLineEdit*> Shown(const Frame& f) const
    {
        switch (offset) {
        case 50: return {f.cbhardwareType, f.edthardwareType};
        case 48: return {f.cbtunerType, f.edttunerType};
        case 12: return {f.cbprg_cnt, f.edtprg_cnt};
        default: return {f.cbav_seq, nullptr};
        }
    }

    // The list shows unknown, and so does its mirror.
    template <class Frame>
    void ExpectShownUnknown(const Frame& f) const
    {
        const auto [list, mirror] = Shown(f);
        EXPECT_EQ(list->currentIndex(), -1);
        EXPECT_EQ(list->placeholderText(), "unknown");
        if (mirror) {
            EXPECT_EQ(mirror->text(), "");
            EXPECT_EQ(mirror->placeholderText(), "unknown");
        }
    }
};

// Modify's dialog on a row whose output its list lacks: it shows unknown;
// the operator changes only the new PID.
inline DialogScript::ModalAnswer ModifyOnlyTheNewPid(const char* newPid)
{
    return [newPid](QDialog& d) {
        auto& dialog = static_cast<TfrmTransparentTransmit&>(d);
        EXPECT_EQ(dialog.edtOutChId->currentIndex(), -1);
        EXPECT_EQ(dialog.edtOutChId->placeholderText(), "unknown");
        dialog.edtNewPid->setText(QString::fromLatin1(newPid));
        return int(QDialog::Accepted);
    };
}

inline constexpr OfferedValueCase kValuesNoItemOffers[] = {
    {"hardware type", 50, 0x77, 1, false}, {"tuner type", 48, 9, 1, false},
    {"program count", 12, 1000, 2, false}, {"hardware type", 50, 0x77, 1, true},
    {"tuner type", 48, 9, 1, true},        {"program count", 12, 1000, 2, true},
    // The unit's list has three programs, numbered from 1.
    {"program to decode", 14, 0, 2, false}, {"program to decode", 14, 1000, 2, false},
};

}  // namespace vek::test
