// ombrexa-demo: prepares the demo workspace of the update task and summarises what a run did.
//   ombrexa-demo prepara <workspace> <program folder> [invoices]
//   ombrexa-demo resumo <workspace>
//   ombrexa-demo cifra-senha   (the password on standard input, the key file named by OMBREXA_CHAVE)
#include "ferramentas/cenario_demo.h"
#include "platform/closed/cifra.h"
#include "platform/core/exception.h"

#include <QCoreApplication>
#include <QDir>
#include <QTextStream>
#include <cstdio>

#ifndef OMBREXA_RAIZ
#define OMBREXA_RAIZ "."
#endif

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    auto escreve = [](const QString &linha) { std::printf("%s\n", linha.toUtf8().constData()); };
    try {
        if (args.size() >= 3 && args[0] == QLatin1String("prepara")) {
            ombrexa::TCenarioDemo cenario;
            cenario.pasta = QDir(args[1]).absolutePath();
            cenario.pastaPrograma = QDir(args[2]).absolutePath();
            cenario.raizProjeto = QString::fromUtf8(OMBREXA_RAIZ);
            if (args.size() >= 4)
                cenario.notas = args[3].toInt();
            escreve(QStringLiteral("XMLs de demonstração em ") + ombrexa::CriaCenarioDemo(cenario));
            return 0;
        }
        if (args.size() == 2 && args[0] == QLatin1String("resumo")) {
            for (const QString &linha : ombrexa::ResumoDemo(QDir(args[1]).absolutePath()))
                escreve(linha);
            return 0;
        }
        if (args.size() == 1 && args[0] == QLatin1String("cifra-senha")) {
            // A password as GER_USUARIO.SENHA keeps it, for a login written by hand into a new database. It comes on
            // standard input, never as an argument, which every local user could read in the process list.
            const QString senha = QTextStream(stdin).readLine();
            if (senha.isEmpty()) {
                std::fprintf(stderr, "Informe a senha na entrada padrão.\n");
                return 2;
            }
            escreve(ombrexa::DLL_Cript(senha));
            return 0;
        }
    } catch (const ombrexa::Exception &e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    std::fprintf(stderr, "uso: ombrexa-demo prepara <pasta> <pasta do programa> [notas] | resumo <pasta> | "
                         "cifra-senha < senha\n");
    return 2;
}
