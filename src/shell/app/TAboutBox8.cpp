/*
 * Builds the dialog and animates its window in and out. Each show passes through FormShow, which
 * resets the window and refreshes the texts; a close passes through done, which holds back the
 * base class's done until the fade has ended. closing_ links the two: set when a fade starts,
 * cleared at the next show.
 */
#include "shell/app/TAboutBox8.h"

#include "core/MessageCatalog.h"
#include "shell/mainwindow/DialogLayout.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPropertyAnimation>
#include <QPushButton>

namespace vek {

TAboutBox8::TAboutBox8(QWidget* parent) : QDialog(parent)
{
    setObjectName("AboutBox8");
    setWindowTitle("About");
    Label2 = new QLabel(this);
    Label2->setObjectName("Label2");
    QFont big = Label2->font();
    big.setPointSizeF(big.pointSizeF() * 1.4);
    big.setBold(true);
    Label2->setFont(big);
    lbVersion = new QLabel(this);
    lbVersion->setObjectName("lbVersion");
    OKButton = new QPushButton("OK", this);
    OKButton->setObjectName("OKButton");
    OKButton->setDefault(true);

    LayOutDialog(this, {OKButton}, Label2, lbVersion);
    setMinimumSize(320, 140);

    connect(OKButton, &QPushButton::clicked, this, &QDialog::accept);
}

bool TAboutBox8::Animated()
{
    const QString platform = QGuiApplication::platformName();
    return platform != "offscreen" && platform != "minimal";
}

void TAboutBox8::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    FormShow();
}

void TAboutBox8::FormShow()
{
    closing_ = false;
    // A finished fade leaves the opacity at 0, so without this a second show would be invisible.
    setWindowOpacity(1.0);
    Label2->setText("Network Management System");
    lbVersion->setText("Version:" + QString::fromStdString(VersionText()));
    if (!Animated())
        return;
    auto* slide = new QPropertyAnimation(this, "pos", this);
    slide->setDuration(kAnimationMs);
    // Starts one dialog width to the right: at x 100 and width 320 it slides from 420 to 100.
    slide->setStartValue(pos() + QPoint(width(), 0));
    slide->setEndValue(pos());
    slide->start(QAbstractAnimation::DeleteWhenStopped);
}

void TAboutBox8::done(int result)
{
    // A second close during the fade ends the dialog at once instead of starting another fade.
    if (!Animated() || !isVisible() || closing_) {
        QDialog::done(result);
        return;
    }
    closing_ = true;
    auto* fade = new QPropertyAnimation(this, "windowOpacity", this);
    fade->setDuration(kAnimationMs);
    fade->setStartValue(1.0);
    fade->setEndValue(0.0);
    connect(fade, &QPropertyAnimation::finished, this, [this, result] { QDialog::done(result); });
    fade->start(QAbstractAnimation::DeleteWhenStopped);
}

}  // namespace vek
