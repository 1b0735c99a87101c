#pragma once

#include "core/Deployment.h"

#include <QString>

#include <memory>

class TOperatorSandbox;

// The operator the program talks to in this run: the configured one, or, when the deployment names
// no gateway host, the embedded sandbox started on a free loopback port for the life of this object.
class TOperatorEnvironment
{
public:
    TOperatorEnvironment();
    ~TOperatorEnvironment();
    TOperatorEnvironment(const TOperatorEnvironment &) = delete;
    TOperatorEnvironment &operator=(const TOperatorEnvironment &) = delete;

    // Reads the deployment file (TDeployment::DefaultFileName() when FileName is empty) and starts the
    // sandbox when it is needed. False with ErrorText when neither can be done.
    bool Open(const QString &FileName = {}, QString *ErrorText = nullptr);

    const TDeployment &Deployment() const { return FDeployment; }
    bool UsesSandbox() const { return FSandbox != nullptr; }
    TOperatorSandbox *Sandbox() const { return FSandbox.get(); }
    // The line that tells a log's reader that messages go to the sandbox; empty with a real operator.
    QString SandboxNotice() const;

private:
    TDeployment FDeployment;
    std::unique_ptr<TOperatorSandbox> FSandbox;
};
