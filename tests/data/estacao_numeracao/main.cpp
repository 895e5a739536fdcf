// One workstation taking numbers: connects as the program does (settings object and connection module, the fixed
// user's password from its setting) to the database named on the command line, waits until the start file exists
// so that several of these begin together, takes the given count of numbers of one numbering column and prints
// each on its own line. Exit status 0 when every number came, 1 with the reason on standard error otherwise.

#include "app/aplicacao.h"
#include "app/dm_conexao.h"
#include "platform/closed/biblioteca_fechada.h"
#include "platform/core/exception.h"
#include "platform/db/sql_connection.h"

#include <QCoreApplication>
#include <QFile>
#include <QThread>
#include <cstdio>

int main(int argc, char **argv)
{
    using namespace ombrexa;
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 4) {
        std::fprintf(stderr, "uso: %s <banco> <quantidade> <arquivo de largada>\n", argv[0]);
        return 1;
    }
    try {
        TAplicacao apl;
        apl.SetBancoDados(QStringLiteral("INTERBASE"));
        apl.SetDataBase(args[1]);
        apl.SetUsuarioPadraoFirebird(true);
        TdmConexao dm(&apl);
        dm.AtribuiConexao();
        dm.SQLConnection->Open();
        for (int espera = 0; !QFile::exists(args[3]); ++espera) {
            if (espera > 60000)
                throw Exception(QStringLiteral("largada não veio"));
            QThread::msleep(1);
        }
        const int quantidade = args[2].toInt();
        for (int i = 0; i < quantidade; ++i) {
            const int numero = ProximoNumeroDLL(*dm.SQLConnection, 1, 1, QStringLiteral("FAT_XMLNFE_RECEBIDO"),
                                                QStringLiteral("SEQUENCIA"), 1);
            std::printf("%d\n", numero);
        }
        dm.SQLConnection->Close();
    } catch (const Exception &e) {
        std::fprintf(stderr, "%s\n", e.Message().toLocal8Bit().constData());
        return 1;
    }
    return 0;
}
