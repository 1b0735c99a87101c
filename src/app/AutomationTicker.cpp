#include "app/AutomationTicker.h"

#include "app/FolderAutomation.h"
#include "core/QueuedCall.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QMetaObject>
#include <QThread>

TAutomationTicker::TAutomationTicker(TFolderAutomation &Automation, QObject *Parent)
    : QObject(Parent)
    , FAutomation(Automation)
{
    FTimer.setSingleShot(true);
    FTimer.setInterval(TFolderAutomation::TimerIntervalMs);
    connect(&FTimer, &QTimer::timeout, this, [this] { Tick(); });
}

TAutomationTicker::~TAutomationTicker()
{
    FTimer.stop();
    if (!Scanning())
        return;
    // The last resort: the scan sends nothing to the user-interface thread, so waiting for it here cannot
    // lock both. Its queued events and its end are delivered here, so that no event is lost and the stop
    // finalises the sender; the handlers belong to a window that is going.
    FChanged = nullptr;
    FError = nullptr;
    FAutomation.Stop();
    if (FWorker != nullptr)
        FWorker->wait();
    // The end of a QThread is waited for inside Qt, where the thread sanitizer cannot see it: this flag, set
    // last by the worker, is what orders everything it queued before the delivery here.
    FWorkerDone.load(std::memory_order_acquire);
    QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
}

bool TAutomationTicker::Running() const
{
    return FAutomation.Running();
}

bool TAutomationTicker::Scanning() const
{
    return FAutomation.Scanning();
}

void TAutomationTicker::Changed()
{
    if (FChanged)
        FChanged();
}

void TAutomationTicker::Start()
{
    if (Running())
        return;
    try {
        FAutomation.Start();
    } catch (...) {
        Changed();
        throw;
    }
    if (FAutomation.TimerEnabled())
        FTimer.start();
    Changed();
}

void TAutomationTicker::Stop()
{
    FTimer.stop();
    FAutomation.Stop();
    Changed();
}

void TAutomationTicker::Tick()
{
    const std::optional<TFolderAutomation::TScan> Scan = FAutomation.BeginTick();
    if (!Scan)
        return;
    FTimer.stop();
    FWorkerDone.store(false, std::memory_order_relaxed);
    // Every event and then the end are queued to this object in the worker's order, so the end is handled
    // after the last event, and nothing is handled once this object is gone.
    FWorker = QThread::create([this, Scan = *Scan] {
        std::exception_ptr Error;
        try {
            FAutomation.Scan(Scan, [this](const QString &Text) {
                const QDateTime At = FAutomation.Now();
                PostQueuedCall(this, [this, Text, At] { FAutomation.WriteAutomationEvent(Text, true, true, At); });
            });
        } catch (...) {
            Error = std::current_exception();
        }
        // The worker keeps no reference to the error: the user-interface thread is its only owner from here.
        PostQueuedCall(this, [this, Error = std::move(Error)] { ScanEnded(Error); });
        FWorkerDone.store(true, std::memory_order_release);
    });
    connect(FWorker, &QThread::finished, FWorker, &QObject::deleteLater);
    FWorker->start();
    Changed();
}

void TAutomationTicker::ScanEnded(const std::exception_ptr &Error)
{
    std::exception_ptr Unhandled;
    try {
        FAutomation.EndTick(Error);
    } catch (...) {
        Unhandled = std::current_exception();
    }
    if (FAutomation.TimerEnabled())
        FTimer.start();
    Changed();
    if (Unhandled && FError)
        FError(Unhandled);
}
