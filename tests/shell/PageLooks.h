#pragma once
// What a page shows a person, control by control, for the walks that hold
// one page against another: the value of each control, the text of each
// label, the colour of each lamp, the rows of each list and tree.
//
//   std::map<QString, QString> looks = LookOfPage(*frame);   // name -> look
#include "widgets/RadioGroup.h"
#include "widgets/TExtrScrollBar.h"
#include "widgets/TIPEdit.h"
#include "widgets/TYesNoShape.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QSpinBox>
#include <QStringList>
#include <QTabBar>

#include <map>
#include <optional>
#include <vector>

namespace vek::test {

inline std::optional<QString> KnownShown(const QString& text)
{
    if (text.trimmed().isEmpty() || text == QLatin1String("unknown"))
        return std::nullopt;
    return text;
}

// The value a control shows; nullopt when it shows none ("unknown", empty,
// nothing chosen, partly checked). Controls of other kinds show none here.
inline std::optional<QString> ShownValue(QWidget* control)
{
    if (auto* combo = qobject_cast<QComboBox*>(control))
        return combo->currentIndex() < 0 ? std::nullopt : std::optional<QString>(combo->currentText());
    if (auto* radios = qobject_cast<RadioGroup*>(control))
        return radios->itemIndex() < 0 ? std::nullopt : std::optional<QString>(radios->itemText(radios->itemIndex()));
    if (auto* box = qobject_cast<QCheckBox*>(control))
        return box->checkState() == Qt::PartiallyChecked ? std::nullopt
                                                          : std::optional<QString>(box->isChecked() ? "on" : "off");
    if (auto* button = qobject_cast<QAbstractButton*>(control))
        return button->isChecked() ? std::optional<QString>("checked") : std::nullopt;
    if (auto* bar = qobject_cast<TExtrScrollBar*>(control))
        return bar->IsUnknown() ? std::nullopt : std::optional<QString>(QString::number(bar->GetPosition()));
    if (auto* ip = qobject_cast<TIPEdit*>(control))
        return ip->GetBlank() ? std::nullopt : std::optional<QString>(QString::number(ip->GetIP()));
    if (auto* spin = qobject_cast<QSpinBox*>(control))
        return KnownShown(spin->text());
    if (auto* edit = qobject_cast<QLineEdit*>(control))
        return KnownShown(edit->text());
    return std::nullopt;
}

// What one widget shows, as text; empty for widgets that show nothing of a unit's.
inline QString LookOf(QWidget* widget)
{
    if (auto* label = qobject_cast<QLabel*>(widget))
        return label->text();
    if (auto* box = qobject_cast<QGroupBox*>(widget))
        return box->title();
    if (auto* tabs = qobject_cast<QTabBar*>(widget)) {
        QStringList texts;
        for (int i = 0; i < tabs->count(); ++i)
            texts << tabs->tabText(i);
        return texts.join('|');
    }
    if (auto* gauge = qobject_cast<QProgressBar*>(widget))
        return QString::number(gauge->value());
    if (auto* lamp = qobject_cast<TYesNoShape*>(widget))
        return lamp->brushColor().name();
    if (auto* view = qobject_cast<QAbstractItemView*>(widget)) {
        // Every row of a list, table or tree: a program tree shows its unit's programs.
        QStringList texts;
        const QAbstractItemModel* model = view->model();
        std::vector<QModelIndex> parents{QModelIndex()};
        while (model && !parents.empty() && texts.size() < 2000) {
            const QModelIndex parent = parents.back();
            parents.pop_back();
            for (int r = 0; r < model->rowCount(parent); ++r)
                for (int c = 0; c < model->columnCount(parent); ++c) {
                    const QModelIndex at = model->index(r, c, parent);
                    texts << at.data().toString();
                    if (c == 0 && model->hasChildren(at))
                        parents.push_back(at);
                }
        }
        return texts.join('|');
    }
    return ShownValue(widget).value_or(QString());
}

// What every widget of a page shows, by its name and place.
// look: what one widget shows (LookOf unless told).
inline std::map<QString, QString> LookOfPage(QWidget& page, QString (*look)(QWidget*) = LookOf)
{
    std::map<QString, QString> looks;
    std::map<QString, int> seen;
    for (QWidget* widget : page.findChildren<QWidget*>()) {
        // A header shows its table's rows again; a combo box's parts are the box's.
        if (qobject_cast<QComboBox*>(widget->parentWidget()) || qobject_cast<QHeaderView*>(widget) ||
            widget->objectName().startsWith("qt_"))
            continue;
        QString name = widget->objectName().isEmpty() ? QString::fromLatin1(widget->metaObject()->className())
                                                      : widget->objectName();
        const int n = seen[name]++;
        if (n > 0)
            name += '#' + QString::number(n);
        const QString shown = look(widget);
        if (!shown.isEmpty())
            looks[name] = shown;
    }
    return looks;
}

}  // namespace vek::test
