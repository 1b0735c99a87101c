/*
 * Keeps one mailing per user, data folder and group table by binding an abstract Unix-domain
 * socket name. AcquireGroupLock builds the identity, hashes it into the name and binds a fresh
 * socket to it; any bind failure returns null, which callers treat as the lock being held. The
 * TGroupLock owns the descriptor, and destroying it closes the socket and frees the name.
 */
#include "runs/GroupLock.h"

#include "core/Folders.h"

#include <QCryptographicHash>
#include <QDir>

#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

using namespace Qt::Literals::StringLiterals;

TGroupLock::TGroupLock(int Handle)
    : FHandle(Handle)
{
}

TGroupLock::~TGroupLock()
{
    // Only AcquireGroupLock constructs this, with a bound descriptor; the check keeps the default
    // -1 from reaching close.
    if (FHandle >= 0)
        ::close(FHandle);
}

QString TGroupLock::LockIdentity(const QString &DataFolder, const QString &TableName)
{
    QString Folder = DataFolder;
    // Both separators give one identity: "C:\Data" and "C:/Data/" both become "C:/Data/".
    Folder.replace(u'\\', u'/');
    if (!Folder.endsWith(u'/'))
        Folder += u'/';
    return Folder + TableName + u"-305250C2-CAF9-4C3A-B04C-81EC2A7FF5FA"_s;
}

std::unique_ptr<TGroupLock> AcquireGroupLock(const QString &TableName, const QString &DataFolder)
{
    // cleanPath makes "a/./b" and "a/b" lock the same group.
    const QString Identity =
        TGroupLock::LockIdentity(DataFolder.isEmpty() ? ::DataFolder() : QDir::cleanPath(DataFolder), TableName);
    // Abstract socket names are shared by all users of the machine and limited to 107 bytes: the user's
    // number keeps the lock per user, and a digest of the identity keeps any folder short enough.
    const QByteArray Name = "pelicast-group-" + QByteArray::number(::getuid()) + '-' +
                            QCryptographicHash::hash(Identity.toUtf8(), QCryptographicHash::Sha256).toHex();
    // With SOCK_CLOEXEC, a started child process does not inherit the descriptor, so it cannot
    // keep the lock alive after this process ends.
    const int Handle = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (Handle < 0)
        return nullptr;
    sockaddr_un Address{};
    Address.sun_family = AF_UNIX;
    // sun_path[0] stays zero from the value-initialisation, which makes the name abstract. The
    // name is 15 bytes of prefix, the uid digits, a dash and 64 hex digits; uid 1000 gives 84
    // bytes.
    std::memcpy(Address.sun_path + 1, Name.constData(), std::size_t(Name.size()));
    // The length covers the leading zero and the name without a terminator, because abstract names
    // are compared over exactly that length.
    const auto Length = socklen_t(offsetof(sockaddr_un, sun_path) + 1 + std::size_t(Name.size()));
    if (::bind(Handle, reinterpret_cast<const sockaddr *>(&Address), Length) != 0) {
        ::close(Handle);
        return nullptr;
    }
    return std::unique_ptr<TGroupLock>(new TGroupLock(Handle));
}

void ReleaseGroupLock(std::unique_ptr<TGroupLock> &Lock)
{
    // reset destroys the lock, which closes its socket; an empty pointer is left as it is.
    Lock.reset();
}
