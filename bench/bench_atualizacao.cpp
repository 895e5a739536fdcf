// Throughput, time per file and peak memory of the update task, beside the floor of the same work.
#include "app/aplicacao.h"
#include "app/atualiza_xprod.h"
#include "app/dm_conexao.h"
#include "ferramentas/cenario_demo.h"
#include "nfe/nfe_serializer.h"
#include "nfe/nota_fiscal_eletronica.h"
#include "nfe/produto.h"
#include "nfe/texto_xml.h"
#include "platform/closed/cifra.h"
#include "platform/db/sql_connection.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>
#include <QUuid>
#include <cstdio>
#include <algorithm>
#include <map>

using namespace ombrexa;

namespace {

QString Raiz()
{
    return QString::fromUtf8(OMBREXA_RAIZ);
}

QString Prepara(const QString &pasta, int arquivos, const QString &programa)
{
    TCenarioDemo c;
    c.pasta = pasta;
    c.raizProjeto = Raiz();
    c.pastaPrograma = programa.isEmpty() ? pasta : programa;
    c.notas = arquivos;
    c.itensMinimo = 5;
    c.itensMaximo = 30;
    return CriaCenarioDemo(c);
}

long PicoMemoriaKB(qint64 pid)
{
    QFile f(QStringLiteral("/proc/%1/status").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &linha : f.readAll().split('\n'))
        if (linha.startsWith("VmHWM:"))
            return linha.mid(6).trimmed().split(' ').first().toLong();
    return 0;
}

// Parse, one prepared query and the updates per file, one transaction per file, plain Qt Sql.
double Piso(const QString &pasta)
{
    const QString nome = QStringLiteral("piso");
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QIBASE"), nome);
    db.setDatabaseName(BancoDemo(pasta));
    db.setUserName(QStringLiteral("SYSDBA"));
    db.setConnectOptions(QStringLiteral("ISC_DPB_LC_CTYPE=UTF8"));
    if (!db.open())
        return -1;
    const QString xml = PastaXMLDemo(pasta);
    QDir(xml).mkdir(QStringLiteral("XMLLidos"));
    const QStringList arquivos = QDir(xml).entryList({QStringLiteral("*.xml")}, QDir::Files, QDir::Name);
    QElapsedTimer t;
    t.start();
    for (const QString &arquivo : arquivos) {
        QFile f(QDir(xml).filePath(arquivo));
        f.open(QIODevice::ReadOnly);
        TNotaFiscalEletronica nota;
        QString erro;
        if (!CarregaNotaDoXML(DecodificaTextoXML(f.readAll()), nota, erro))
            continue;
        f.close();
        db.transaction();
        QSqlQuery q(db);
        q.prepare(QStringLiteral("select i.ORDEM, i.NUMERO_NOTA_FISCAL from FAT_MOVIMENTO_CAPA c left join FAT_MOVIMENTO_ITEM i "
                                 "on i.EMPRESA = c.EMPRESA and i.REVENDA = c.REVENDA and i.NUMERO_NOTA_FISCAL = "
                                 "c.NUMERO_NOTA_FISCAL and i.SERIE_NOTA_FISCAL = c.SERIE_NOTA_FISCAL and "
                                 "i.TIPO_TRANSACAO = c.TIPO_TRANSACAO and i.CONTADOR = c.CONTADOR "
                                 "and i.XPROD_XML is null where c.NFE_CHAVE_ACESSO = ?"));
        q.addBindValue(nota.ChaveDeAcesso());
        q.exec();
        QList<QPair<int, int>> linhas;
        while (q.next())
            if (!q.value(0).isNull())
                linhas << qMakePair(q.value(0).toInt(), q.value(1).toInt());
        QSqlQuery u(db);
        u.prepare(QStringLiteral("update FAT_MOVIMENTO_ITEM set XPROD_XML = ? where EMPRESA = 1 and REVENDA = 1 and "
                                 "NUMERO_NOTA_FISCAL = ? and SERIE_NOTA_FISCAL = '1' and TIPO_TRANSACAO = 'E01' and "
                                 "CONTADOR = 1 and ORDEM = ?"));
        for (const auto &l : linhas) {
            if (l.first < 1 || l.first > nota.Produtos()->Count())
                continue;
            u.addBindValue(nota.Produtos()->Items(l.first - 1)->xProd());
            u.addBindValue(l.second);
            u.addBindValue(l.first);
            u.exec();
        }
        q.finish();
        u.finish();
        db.commit();
        QFile::rename(QDir(xml).filePath(arquivo), QDir(xml).filePath(QStringLiteral("XMLLidos/") + arquivo));
    }
    const double ms = static_cast<double>(t.nsecsElapsed()) / 1e6 / static_cast<double>(arquivos.size());
    db.close();
    db = QSqlDatabase();
    QSqlDatabase::removeDatabase(nome);
    return ms;
}

// The task's own work in one process, batch after batch, without the window.
double TarefaEmProcesso(const QString &pasta)
{
    TAplicacao apl;
    apl.SetBancoDados(QStringLiteral("INTERBASE"));
    apl.SetDataBase(BancoDemo(pasta));
    apl.SetEmpresa(1);
    apl.SetRevenda(1);
    apl.SetUsuario(1);
    TdmConexao dm(&apl);
    dm.AtribuiConexao();
    dm.SQLConnection->Open();
    TAtualizaXProd tarefa(dm, apl);
    TFiltroAtualizacao filtro;
    filtro.pasta = PastaXMLDemo(pasta);
    filtro.dataIni = QDate(2026, 11, 1);
    filtro.dataFim = QDate(2026, 11, 30);
    filtro.revendas = {1};
    QDir(filtro.pasta).mkdir(QStringLiteral("XMLLidos"));
    QDir(filtro.pasta).mkdir(QStringLiteral("XMLNaoLidos"));
    int total = 0;
    QElapsedTimer t;
    t.start();
    for (;;) {
        const int n = tarefa.ProcessaXMLs(filtro).processados;
        total += n;
        if (n < TAtualizaXProd::kLimiteArquivos)
            break;
    }
    return static_cast<double>(t.nsecsElapsed()) / 1e6 / total;
}

struct ResultadoPrograma {
    double segundos = 0;
    long picoKB = 0;
};

// The real program, unattended, through its restarts until the folder is empty.
ResultadoPrograma ProgramaCompleto(const QString &pasta, const QString &programa)
{
    ResultadoPrograma r;
    QProcessEnvironment amb = QProcessEnvironment::systemEnvironment();
    amb.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    amb.insert(QStringLiteral("OMBREXA_CHAVE"), ChaveDemo(pasta));
    QElapsedTimer t;
    t.start();
    QProcess primeiro;
    primeiro.setProcessEnvironment(amb);
    primeiro.setWorkingDirectory(pasta);
    primeiro.setStandardOutputFile(QProcess::nullDevice());
    primeiro.setStandardErrorFile(QProcess::nullDevice());
    primeiro.start(QDir(programa).filePath(QStringLiteral("ombrexa")),
                   {QStringLiteral("/USU=DEMO"), QStringLiteral("/SEN=DEMO"), QStringLiteral("/AUT=S")});
    std::map<qint64, long> picos;
    const QString xml = PastaXMLDemo(pasta);
    while (t.elapsed() < 30 * 60 * 1000) {
        bool algum = false;
        for (const QString &pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
            QFile cmd(QStringLiteral("/proc/%1/comm").arg(pid));
            if (!cmd.open(QIODevice::ReadOnly) || cmd.readAll().trimmed() != "ombrexa")
                continue;
            algum = true;
            picos[pid.toLongLong()] = std::max(picos[pid.toLongLong()], PicoMemoriaKB(pid.toLongLong()));
        }
        const bool vazio = QDir(xml).entryList({QStringLiteral("*.xml")}, QDir::Files).isEmpty();
        if (!algum && vazio && primeiro.state() == QProcess::NotRunning)
            break;
        primeiro.waitForFinished(20);
    }
    r.segundos = static_cast<double>(t.elapsed()) / 1000.0;
    for (const auto &p : picos)
        r.picoKB = std::max(r.picoKB, p.second);
    return r;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    const int arquivos = args.value(0, QStringLiteral("1000")).toInt();
    const QString programa = QDir(args.value(1, QStringLiteral("build/main"))).absolutePath();
    const QString base = QDir::temp().filePath(QStringLiteral("ombrexa-bench-") + QUuid::createUuid().toString(QUuid::Id128));

    std::printf("Gerando %d arquivos (5-30 itens) em três áreas de trabalho...\n", arquivos);
    std::fflush(stdout);
    Prepara(base + QStringLiteral("/piso"), arquivos, QString());
    Prepara(base + QStringLiteral("/tarefa"), arquivos, QString());
    DefineArquivoChave(QString());
    // Both measured twice in alternation, the better of each kept, so neither pays alone for a cold file cache.
    double tarefa = TarefaEmProcesso(base + QStringLiteral("/tarefa"));
    double piso = Piso(base + QStringLiteral("/piso"));
    Prepara(base + QStringLiteral("/piso"), arquivos, QString());
    Prepara(base + QStringLiteral("/tarefa"), arquivos, QString());
    DefineArquivoChave(QString());
    piso = std::min(piso, Piso(base + QStringLiteral("/piso")));
    tarefa = std::min(tarefa, TarefaEmProcesso(base + QStringLiteral("/tarefa")));
    std::printf("Piso (leitura + consulta + updates, Qt Sql direto): %.3f ms por arquivo\n", piso);
    std::printf("Tarefa em lotes, sem janela:                        %.3f ms por arquivo (%.2fx o piso)\n", tarefa,
                tarefa / piso);
    std::fflush(stdout);

    Prepara(base + QStringLiteral("/programa"), arquivos, programa);
    const ResultadoPrograma r = ProgramaCompleto(base + QStringLiteral("/programa"), programa);
    std::printf("Programa completo (com reinícios): %.1f s, %.1f arquivos/s, pico de memória por processo %.1f MB\n",
                r.segundos, (arquivos + 2) / r.segundos, static_cast<double>(r.picoKB) / 1024.0);
    std::printf("  (cada processo faz a pausa de 2 s do login automático)\n");

    Prepara(base + QStringLiteral("/vazia"), 0, programa);
    QDir(PastaXMLDemo(base + QStringLiteral("/vazia"))).removeRecursively();
    QDir().mkpath(PastaXMLDemo(base + QStringLiteral("/vazia")));
    const ResultadoPrograma inicio = ProgramaCompleto(base + QStringLiteral("/vazia"), programa);
    std::printf("Início até a tarefa automática concluída numa pasta vazia: %.2f s (inclui a pausa de 2 s)\n",
                inicio.segundos);
    QDir(base).removeRecursively();
    return 0;
}
