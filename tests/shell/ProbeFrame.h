/*
 * Each override appends one line, with its arguments where it has any, to a shared list, so a test
 * can check which calls came and in what order. The address and active overrides then go on to
 * TfmDev, so calls the base makes in turn are logged after their cause; the others stop at the
 * log.
 */
#pragma once
// A device frame that records which of its virtual operations ran.
#include "frames/TfmDev.h"

#include <QStringList>

namespace vek::test {

class ProbeFrame : public TfmDev {
public:
    explicit ProbeFrame(QWidget* owner = nullptr, int devType = 0) : TfmDev(owner)
    {
        DevType = devType;
    }

    QStringList calls;

    void LoadCaptions() override { calls << "LoadCaptions"; }
    void SetAddress(const std::string& ip, int port) override
    {
        calls << QString("SetAddress %1:%2").arg(QString::fromStdString(ip)).arg(port);
        TfmDev::SetAddress(ip, port);
    }
    void SetActive(bool active) override
    {
        calls << QString("SetActive %1").arg(active);
        TfmDev::SetActive(active);
    }
    void SetImageList(const TImageList* images) override
    {
        // A null list logs -1, which keeps it apart from an empty one, logged as 0.
        calls << QString("SetImageList %1").arg(images ? images->size() : -1);
    }
    void RefreshStatus() override { calls << "RefreshStatus"; }
    void OnOnline() override { calls << "OnOnline"; }
    void OnOffline() override { calls << "OnOffline"; }
    void OnAddressChanged(bool changed) override { calls << QString("OnAddressChanged %1").arg(changed); }

    // Emptying the list lets the next comparison see just the calls made since.
    QStringList take()
    {
        QStringList out = calls;
        calls.clear();
        return out;
    }
};

}  // namespace vek::test
