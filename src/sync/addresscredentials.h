#pragma once
// An address typed as https://ann:secret@host/book/ holds a user name and a password. The store keeps
// an address without them: the user name goes to the source's own column, the password to the
// secret store. Stores written before that rule are cleaned once, at the next start.
#include <QString>

#include <vector>

namespace cw {
class Connection;
}

namespace cw::addressbook {

struct AddressCredentials {
    qint64 sourceId = 0;
    QString location; // the address without them
    QString userName;
    QString password; // empty when the address held a user name alone
};

// Takes the user name and password out of every CardDAV address of the store (and out of the texts
// that repeat the address), keeps the user name where the source has none, and hands the passwords
// over for the secret store. Throws AppError with the engine's message.
std::vector<AddressCredentials> takeCredentialsFromAddresses(Connection& connection);

} // namespace cw::addressbook
