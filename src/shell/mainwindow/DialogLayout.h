#pragma once
// The layout the program's small dialogs share: their content above a row of
// buttons on the right.
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include <initializer_list>

namespace vek {

// Lays out the dialog: each content item (a layout or a widget) on its own
// row, then the buttons right-aligned.
template <class... Content>
void LayOutDialog(QWidget* dialog, std::initializer_list<QPushButton*> buttons, Content*... content)
{
    auto* layout = new QVBoxLayout(dialog);
    (
        [&] {
            if constexpr (std::is_base_of_v<QLayout, Content>)
                layout->addLayout(content);
            else
                layout->addWidget(content);
        }(),
        ...);
    auto* row = new QHBoxLayout;
    row->addStretch();
    for (QPushButton* button : buttons)
        row->addWidget(button);
    layout->addLayout(row);
}

}  // namespace vek
