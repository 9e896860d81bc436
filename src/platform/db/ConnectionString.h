#pragma once

#include <QString>

// What a connection string names. Two forms are understood:
//   - a folder on disk holding the embedded (SQLite) catalogue: "/var/lib/pharvel" or
//     "sqlite:/var/lib/pharvel", optionally naming the logged-in user:
//     "sqlite:/var/lib/pharvel?user=ab" (the embedded engine has no accounts of its own; the login
//     checks the password);
//   - a PostgreSQL server: "postgresql://user:password@host:port/database?sslmode=require".
//     The host may also be given as "?host=/path/to/socket/folder".
struct ConnectionString
{
    enum class Engine { SQLite, PostgreSQL };

    Engine engine = Engine::SQLite;
    QString folder; // SQLite: the folder of inventory.db and patient_data.db
    QString user;   // both engines: the logged-in user, empty when none is named
    QString host;   // PostgreSQL from here on
    int port = 5432;
    QString database;
    QString password;
    QString sslmode;

    // Raises PharvelError(BadConnectionString) for a string that names neither form.
    static ConnectionString Parse(const QString& text);

    // The string again, with another user and password (the login fills them in).
    QString WithCredentials(const QString& userName, const QString& passwordText) const;

    // The server's name as a person reads it: the folder, or host and database.
    QString ServerName() const;
};
