/*
 * Turns what a call throws into a class name and message, so tests can compare SMS and conversion
 * failures as plain values.
 */
#pragma once

#include "core/Exception.h"
#include "sending/SmsErrors.h"

#include <QString>

#include <functional>

// Runs Call and returns the class and message of what it throws ("" when nothing).
struct TOutcome
{
    QString Class;
    QString Message;
};

inline TOutcome Outcome(const std::function<void()> &Call)
{
    try {
        Call();
    } catch (const ESMSNotEnoughCredits &Error) {
        return {QStringLiteral("ESMSNotEnoughCredits"), Error.Message()};
    } catch (const ESMSOffline &Error) {
        return {QStringLiteral("ESMSOffline"), Error.Message()};
    } catch (const ESMSFinalFatalException &Error) {
        return {QStringLiteral("ESMSFinalFatalException"), Error.Message()};
    } catch (const ESMSFatalException &Error) {
        return {QStringLiteral("ESMSFatalException"), Error.Message()};
    } catch (const ESMSException &Error) {
        return {QStringLiteral("ESMSException"), Error.Message()};
    } catch (const EConvertError &Error) {
        return {QStringLiteral("EConvertError"), Error.Message()};
    }
    // Nothing thrown gives an empty Class and Message; exceptions of other types pass through to
    // the caller.
    return {};
}
