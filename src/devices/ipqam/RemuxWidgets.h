#pragma once
// The small control makers the remux pages share.
#include "core/MessageCatalog.h"
#include "widgets/NamedWidgets.h"

#include <QLabel>
#include <QRadioButton>
#include <QString>
#include <QTreeWidget>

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

inline QLabel* RemuxLabel(QWidget* parent, const char* name, const char* text)
{
    auto* label = NewNamed<QLabel>(parent, name);
    label->setText(QString::fromLatin1(text));
    return label;
}

}  // namespace vek
