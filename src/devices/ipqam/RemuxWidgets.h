#pragma once
// The small control makers the remux pages share.
#include "core/MessageCatalog.h"
#include "devices/ipqam/RemuxReplies.h"
#include "frames/CodedRows.h"
#include "widgets/NamedWidgets.h"

#include <QLabel>
#include <QRadioButton>
#include <QString>
#include <QTreeWidget>

#include <cstdint>
#include <optional>
#include <vector>

namespace vek {

// The node image of an input channel in the remux program trees.
inline constexpr int kRemuxChannelImage = 3;

inline QString RemuxCatalog(MsgId id) { return QString::fromUtf8(Msg(id)); }

inline QTreeWidget* RemuxProgramTree(QWidget* parent, const char* name)
{
    auto* tree = NewNamed<QTreeWidget>(parent, name);
    tree->setHeaderHidden(true);
    tree->setColumnCount(1);
    return tree;
}

inline QRadioButton* RemuxRadio(QWidget* parent, const char* name, const char* text)
{
    auto* radio = NewNamed<QRadioButton>(parent, name);
    radio->setText(QString::fromLatin1(text));
    return radio;
}

// Checks a radio button (its partner goes off), or clears it without the
// group forcing the partner on.
inline void SetRadioState(QAbstractButton* button, bool checked)
{
    if (checked) {
        button->setChecked(true);
        return;
    }
    const bool exclusive = button->autoExclusive();
    button->setAutoExclusive(false);
    button->setChecked(false);
    button->setAutoExclusive(exclusive);
}

// The SDT and NIT insertion radio pairs of an output's parameters: 1 checks
// the "Enable" button, 0 the "Disable" one. A value the unit gave that is
// neither checks none, and goes back as given until the operator picks one.
struct SiInsertionRadios {
    QRadioButton* sdtOn;
    QRadioButton* sdtOff;
    QRadioButton* nitOn;
    QRadioButton* nitOff;

    std::vector<RadioCode> Sdt() const { return {{sdtOn, 1}, {sdtOff, 0}}; }
    std::vector<RadioCode> Nit() const { return {{nitOn, 1}, {nitOff, 0}}; }
    void Show(const OutputParams& p) const
    {
        ShowRadioCode(Sdt(), p.sdt);
        ShowRadioCode(Nit(), p.nit);
    }
    // The two fields into p, which holds them as read.
    void Build(OutputParams& p) const
    {
        p.sdt = static_cast<std::uint32_t>(CheckedRadioCode(Sdt()).value_or(p.sdt));
        p.nit = static_cast<std::uint32_t>(CheckedRadioCode(Nit()).value_or(p.nit));
    }
};

// A one-byte switch on a radio pair (PID mapping "Yes"/"No", mux mode
// "Multiplexing"/"Passthrough"): 1 checks the first, 0 the second; any other
// byte the unit gave checks neither, and goes back as given until the
// operator picks one.
struct OnOffRadios {
    QRadioButton* on;
    QRadioButton* off;

    std::vector<RadioCode> Choices() const { return {{on, 1}, {off, 0}}; }
    void Show(std::uint8_t flag) const { ShowRadioCode(Choices(), flag); }
    // The operator's pick; none while neither is checked.
    std::optional<std::uint8_t> Picked() const
    {
        const std::optional<std::int64_t> code = CheckedRadioCode(Choices());
        return code ? std::optional<std::uint8_t>(static_cast<std::uint8_t>(*code)) : std::nullopt;
    }
};

inline QLabel* RemuxLabel(QWidget* parent, const char* name, const char* text)
{
    auto* label = NewNamed<QLabel>(parent, name);
    label->setText(QString::fromLatin1(text));
    return label;
}

}  // namespace vek
