#pragma once
// The Qt class headers that most of our files include, precompiled once for
// every Qt target. Whole-module headers (<QtWidgets>) stay out: their image is
// several hundred megabytes, mapped by every translation unit.
#include <QAction>
#include <QBoxLayout>
#include <QByteArray>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QList>
#include <QObject>
#include <QPushButton>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QTreeWidget>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>
