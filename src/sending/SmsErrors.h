#pragma once

#include "core/Exception.h"

// The error classes of everything that sends. A caller that sends many messages decides by class:
//   ESMSException           this one message failed, go on with the next;
//   ESMSFatalException      the service is unusable for now, reconnect and retry the same message;
//   ESMSFinalFatalException stop the whole run, retrying cannot help.
// The classes are header-only so that the gateway clients below the sender can raise them.

class ESMSException : public Exception
{
public:
    using Exception::Exception;
};

class ESMSFatalException : public ESMSException
{
public:
    using ESMSException::ESMSException;
};

class ESMSFinalFatalException : public ESMSFatalException
{
public:
    using ESMSFatalException::ESMSFatalException;
};

// The web gateway cannot be reached.
class ESMSOffline : public ESMSFatalException
{
public:
    using ESMSFatalException::ESMSFatalException;
};

// The balance is too low for the message.
class ESMSNotEnoughCredits : public ESMSFinalFatalException
{
public:
    using ESMSFinalFatalException::ESMSFinalFatalException;
};

// The modem did not answer a send; the sender turns it into a plain ESMSException after reconnecting.
class ESMSNotResponding : public ESMSException
{
public:
    using ESMSException::ESMSException;
};

// The modem answered "+CMS ERROR: 500".
class ESMSError500 : public ESMSException
{
public:
    using ESMSException::ESMSException;
};

// A processed input file cannot be copied or deleted.
class EFileActionError : public Exception
{
public:
    using Exception::Exception;
};
