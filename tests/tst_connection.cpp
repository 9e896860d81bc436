#include "fixtures/TestDatabase.h"
#include "platform/db/ConnectionString.h"
#include "platform/db/PharvelError.h"
#include "platform/db/ScopedTransaction.h"

#include <QTest>

// The connection itself: strings, bound values, transactions and how failures read.
class tst_connection : public QObject
{
    Q_OBJECT

private slots:
    void connectionStrings();
    ON_EVERY_ENGINE(boundTextIsStoredExactly);
    ON_EVERY_ENGINE(nestedTransactionFailureUndoesAll);
};

void tst_connection::connectionStrings()
{
    const ConnectionString folder =
        ConnectionString::Parse(QStringLiteral("sqlite:/data/ph?user=a%20b"));
    QCOMPARE(folder.engine, ConnectionString::Engine::SQLite);
    QCOMPARE(folder.folder, QStringLiteral("/data/ph"));
    QCOMPARE(folder.user, QStringLiteral("a b"));
    QCOMPARE(ConnectionString::Parse(folder.WithCredentials(QStringLiteral("a b"), {})).user,
             QStringLiteral("a b"));

    const ConnectionString server = ConnectionString::Parse(
        QStringLiteral("postgresql://nurse:s%40cret@db.example:6543/pharmacy?sslmode=require"));
    QCOMPARE(server.engine, ConnectionString::Engine::PostgreSQL);
    QCOMPARE(server.host, QStringLiteral("db.example"));
    QCOMPARE(server.port, 6543);
    QCOMPARE(server.database, QStringLiteral("pharmacy"));
    QCOMPARE(server.password, QStringLiteral("s@cret"));
    QCOMPARE(server.sslmode, QStringLiteral("require"));
    const ConnectionString again = ConnectionString::Parse(
        server.WithCredentials(QStringLiteral("o'brien"), QStringLiteral("p:w/d?")));
    QCOMPARE(again.user, QStringLiteral("o'brien"));
    QCOMPARE(again.password, QStringLiteral("p:w/d?"));
    QCOMPARE(again.port, 6543);

    const ConnectionString socket =
        ConnectionString::Parse(QStringLiteral("postgresql://postgres@/pharmacy?host=/tmp/pg%20x"));
    QCOMPARE(socket.host, QStringLiteral("/tmp/pg x"));
    QCOMPARE(ConnectionString::Parse(socket.WithCredentials(QStringLiteral("u"), {})).host,
             QStringLiteral("/tmp/pg x"));
    // A socket's server on another port keeps it through the login.
    const ConnectionString otherPort =
        ConnectionString::Parse(QStringLiteral("postgresql:///pharmacy?host=/tmp/pg&port=5433"));
    QCOMPARE(otherPort.port, 5433);
    QCOMPARE(ConnectionString::Parse(otherPort.WithCredentials(QStringLiteral("u"), {})).port,
             5433);
    QVERIFY_THROWS_EXCEPTION(PharvelError, ConnectionString::Parse(QStringLiteral(
                                               "postgresql:///pharmacy?host=/tmp/pg&port=x")));

    QVERIFY_THROWS_EXCEPTION(PharvelError, ConnectionString::Parse(QStringLiteral("   ")));
    QVERIFY_THROWS_EXCEPTION(PharvelError,
                             ConnectionString::Parse(QStringLiteral("postgresql://host")));
}

void tst_connection::boundTextIsStoredExactly()
{
    QFETCH(QString, engine);
    TestDatabase db(engine);
    const QString name = QStringLiteral(" O'Brien's \"best\" \u0645\u0631\u062D\u0628\u0627 "
                                        "\u4E2D\u6587 \U0001F48A; DROP TABLE x; -- ");
    db.Connection().Execute(
        QStringLiteral(
            "INSERT INTO inventory.tbforgeneric (GenericCode, genericname) VALUES (?, ?)"),
        {7, name});
    RowSet rows = db.Connection().OpenRowSet(
        QStringLiteral(
            "SELECT GenericCode, GenericName FROM inventory.tbforgeneric WHERE genericname = ?"),
        {name});
    QCOMPARE(rows.RecordCount(), 1);
    QCOMPARE(rows.Text(QStringLiteral("genericname")), name);
    QCOMPARE(rows.Value(0).toInt(), 7);
    rows.MoveNext();
    QVERIFY(rows.AtEnd());
}

void tst_connection::nestedTransactionFailureUndoesAll()
{
    QFETCH(QString, engine);
    TestDatabase db(engine);
    SQLConnection& c = db.Connection();
    const QString insert = QStringLiteral(
        "INSERT INTO inventory.tbforgeneric (GenericCode, genericname) VALUES (?, ?)");
    {
        ScopedTransaction outer(c);
        c.Execute(insert, {1, QStringLiteral("Paracetamol")});
        {
            ScopedTransaction inner(c);
            c.Execute(insert, {2, QStringLiteral("Ibuprofen")});
        } // not committed
        QVERIFY_THROWS_EXCEPTION(PharvelError, outer.Commit());
    }
    QCOMPARE(c.Scalar(QStringLiteral("SELECT count(*) FROM inventory.tbforgeneric")).toInt(), 0);
    try {
        c.Execute(insert, {40000, QStringLiteral("beyond the 16-bit ids")});
        QFAIL("an id beyond 32767 was stored");
    } catch (const PharvelError& error) {
        QCOMPARE(error.Number(), ErrorNumber::ConstraintViolated);
    }
}

QTEST_GUILESS_MAIN(tst_connection)
#include "tst_connection.moc"
