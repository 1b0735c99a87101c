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
        Deployment.GatewayHost = Sandbox->BaseUrl();
        Deployment.GatewayNamespace = Sandbox->Namespace();
        Deployment.PacketHost = Sandbox->BaseUrl();
        Deployment.PacketNamespace = Sandbox->PacketNamespace();
        Deployment.CustomerHost = Sandbox->BaseUrl();
        Deployment.CustomerNamespace = Sandbox->CustomerNamespace();
        Deployment.CustomerActionPrefix = Sandbox->CustomerActionPrefix();
    }

    static QString DemoUser() { return QString::fromLatin1(TOperatorSandbox::DemoUserName); }
    static QString DemoPassword() { return QString::fromLatin1(TOperatorSandbox::DemoPassword); }

    std::unique_ptr<TOperatorSandbox> Sandbox;
    TDeployment Deployment;
};
