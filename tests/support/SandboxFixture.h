#pragma once

#include "core/Deployment.h"
#include "sandbox/OperatorSandbox.h"

#include <QString>

#include <gtest/gtest.h>
#include <memory>

// A running sandbox operator with the demo account, and the deployment that points at it.
class SandboxTest : public ::testing::Test
{
protected:
    void SetUp() override { StartSandbox({}); }

    void StartSandbox(TSandboxOptions Options)
    {
        Sandbox = std::make_unique<TOperatorSandbox>(Options);
        Sandbox->AddDemoAccount();
        ASSERT_TRUE(Sandbox->Start()) << Sandbox->ErrorText().toStdString();
        Deployment = TDeployment{};
        Sandbox->FillDeployment(Deployment);
    }

    // The requests of one SOAP operation or site page that reached the sandbox.
    int RequestCount(const QString &Operation) const
    {
        int Count = 0;
        for (const TRecordedRequest &Request : Sandbox->Requests())
            Count += Request.Operation == Operation ? 1 : 0;
        return Count;
    }

    static QString DemoUser() { return QString::fromLatin1(TOperatorSandbox::DemoUserName); }
    static QString DemoPassword() { return QString::fromLatin1(TOperatorSandbox::DemoPassword); }

    std::unique_ptr<TOperatorSandbox> Sandbox;
    TDeployment Deployment;
};
