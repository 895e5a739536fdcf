// Throughput, time per file and peak memory of the update task, beside the floor of the same work.
#include "app/aplicacao.h"
#include "app/atualiza_xprod.h"
#include "app/dm_conexao.h"
#include "app/telas/frm_atualiza_dados.h"
#include "bench/piso_cliente_firebird.h"
#include "ferramentas/cenario_demo.h"
#include "nfe/leitor_comum.h"
#include "nfe/nfe_serializer.h"
#include "nfe/nota_fiscal_eletronica.h"
#include "nfe/produto.h"
#include "nfe/texto_xml.h"
#include "platform/core/memoria_processo.h"
#include "platform/closed/cifra.h"
#include "platform/core/programa.h"
#include "platform/db/sql_connection.h"
#include "ui/date_picker.h"

#include <QApplication>
#include <QLineEdit>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QThread>
#include <QUuid>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <unistd.h>
#include <pugixml.hpp>
#include <vector>
#include <algorithm>
#include <map>

using namespace ombrexa;

namespace {

QString Raiz()
{
    return QString::fromUtf8(OMBREXA_RAIZ);
}

// Years of the branch's history beside the files' own invoices: inbound and outbound invoices spread over the twenty
// years before the period, with two parts rows each or, one in ten, a vehicle row, none of them a file's. The engine
// inserts them in one block, in one transaction: 220,000 invoices take seconds.
void AcrescentaHistorico(const QString &pasta, int notas)
{
    TConexaoDemo c(BancoDemo(pasta));
    c.Executa(QStringLiteral(
        "EXECUTE BLOCK AS"
        " DECLARE I INTEGER = 0; DECLARE N INTEGER; DECLARE T VARCHAR(10); DECLARE D DATE; DECLARE O INTEGER;"
        " BEGIN"
        "  WHILE (I < %1) DO BEGIN"
        "   N = 1000000 + I; T = IIF(MOD(I, 2) = 0, 'E01', 'S01');"
        "   D = DATEADD(-1 - MOD(I * 7, 7300) DAY TO DATE '2026-11-01');"
        "   INSERT INTO FAT_MOVIMENTO_CAPA (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL, TIPO_TRANSACAO,"
        "     CONTADOR, DTA_ENTRADA_SAIDA, NFE_CHAVE_ACESSO) VALUES (1, 1, :N, '1', :T, 1, :D, '35' ||"
        "     LPAD(MOD(EXTRACT(YEAR FROM :D), 100), 2, '0') || LPAD(EXTRACT(MONTH FROM :D), 2, '0') || LPAD(:N, 38, '0'));"
        "   IF (MOD(I, 10) = 9) THEN"
        "    INSERT INTO FAT_MOVIMENTO_VEICULO (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL, TIPO_TRANSACAO,"
        "      CONTADOR, ORDEM, XPROD_XML) VALUES (1, 1, :N, '1', :T, 1, 1, 'VEICULO');"
        "   ELSE BEGIN"
        "    O = 1;"
        "    WHILE (O <= 2) DO BEGIN"
        "     INSERT INTO FAT_MOVIMENTO_ITEM (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL, TIPO_TRANSACAO,"
        "       CONTADOR, ORDEM, XPROD_XML) VALUES (1, 1, :N, '1', :T, 1, :O, 'PECA');"
        "     O = O + 1;"
        "    END"
        "   END"
        "   I = I + 1;"
        "  END"
        " END")
                  .arg(notas));
}

// What a workspace's database holds beside the files' invoices.
struct Banco {
    int historico = 0;        // invoices of the branch's history (AcrescentaHistorico)
    bool indiceDaChave = true; // false: the access key's index dropped, as in a database made by another tool
    bool visao = false;       // the parts rows behind a view (PoeItensNumaVisao)
};

// The parts table as another vendor's tool may leave a dealership's database: its rows in a base table, the
// description in an extension table, both joined by a view of the table's name whose trigger writes the description
// where it belongs. Made after the history, whose rows go to the base table with the others.
void PoeItensNumaVisao(const QString &banco)
{
    const QString chave =
        QStringLiteral("EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL, TIPO_TRANSACAO, CONTADOR, ORDEM");
    const QString colunas = QStringLiteral(
        "EMPRESA integer not null, REVENDA integer not null, NUMERO_NOTA_FISCAL integer not null, "
        "SERIE_NOTA_FISCAL varchar(5) not null, TIPO_TRANSACAO varchar(10) not null, CONTADOR integer not null, "
        "ORDEM integer not null");
    QStringList daBase, antigas, mesma;
    for (const QString &coluna : chave.split(QStringLiteral(", "))) {
        daBase << QStringLiteral("B.") + coluna;
        antigas << QStringLiteral("old.") + coluna;
        mesma << QStringLiteral("X.%1 = B.%1").arg(coluna);
    }
    TConexaoDemo c(banco);
    c.Executa(QStringLiteral("create table FMI_BASE (%1, ITEM_ESTOQUE varchar(30), QUANTIDADE numeric(15,4), "
                             "primary key (%2))")
                  .arg(colunas, chave));
    c.Executa(QStringLiteral("insert into FMI_BASE select %1, ITEM_ESTOQUE, QUANTIDADE from FAT_MOVIMENTO_ITEM").arg(chave));
    c.Executa(QStringLiteral("create table FMI_EXTENSAO (%1, XPROD_XML varchar(120), primary key (%2))").arg(colunas, chave));
    c.Executa(QStringLiteral("insert into FMI_EXTENSAO select %1, XPROD_XML from FAT_MOVIMENTO_ITEM "
                             "where XPROD_XML is not null")
                  .arg(chave));
    c.Executa(QStringLiteral("drop table FAT_MOVIMENTO_ITEM"));
    c.Executa(QStringLiteral("create view FAT_MOVIMENTO_ITEM as select %1, B.ITEM_ESTOQUE, B.QUANTIDADE, X.XPROD_XML "
                             "from FMI_BASE B left join FMI_EXTENSAO X on (%2)")
                  .arg(daBase.join(u','), mesma.join(QStringLiteral(" and "))));
    c.Executa(QStringLiteral("create trigger T_EXTENSAO for FAT_MOVIMENTO_ITEM before update as begin "
                             "update or insert into FMI_EXTENSAO (%1, XPROD_XML) values (%2, new.XPROD_XML) "
                             "matching (%1); end")
                  .arg(chave, antigas.join(u',')));
}

QString Prepara(const QString &pasta, int arquivos, const QString &programa, int itensMinimo = 5,
                int itensMaximo = 30, const Banco &banco = {})
{
    TCenarioDemo c;
    c.pasta = pasta;
    c.raizProjeto = Raiz();
    c.pastaPrograma = programa.isEmpty() ? pasta : programa;
    c.notas = arquivos;
    c.itensMinimo = itensMinimo;
    c.itensMaximo = itensMaximo;
    const QString resultado = CriaCenarioDemo(c);
    if (banco.historico > 0)
        AcrescentaHistorico(pasta, banco.historico);
    if (!banco.indiceDaChave)
        TConexaoDemo(BancoDemo(pasta)).Executa(QStringLiteral("DROP INDEX IX_FAT_MOVIMENTO_CAPA_CHAVE"));
    if (banco.visao)
        PoeItensNumaVisao(BancoDemo(pasta));
    // What the scenario wrote goes to disk now: written back later, it would compete with the commits of whichever
    // run comes first and count against it.
    sync();
    return resultado;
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

double Piso(const QString &pasta, bool indiceDaChave = true, double *paginas = nullptr)
{
    return PisoClienteFirebird(BancoDemo(pasta), PastaXMLDemo(pasta), indiceDaChave, paginas);
}

// The task's own work in one process, batch after batch, without the window.
void ConfiguraAplicacao(TAplicacao &apl, const QString &pasta)
{
    apl.SetBancoDados(QStringLiteral("INTERBASE"));
    apl.SetDataBase(BancoDemo(pasta));
    apl.SetEmpresa(1);
    apl.SetRevenda(1);
    apl.SetUsuario(1);
}

double TarefaEmProcesso(const QString &pasta, double *paginas = nullptr)
{
    TAplicacao apl;
    ConfiguraAplicacao(apl, pasta);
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
    // The pages the connection has written so far: the figure per file is the difference over the run.
    const auto escritas = [&] {
        return dm.ExecutaSQLInteger(QStringLiteral(
            "select io.MON$PAGE_WRITES from MON$IO_STATS io join MON$ATTACHMENTS a on a.MON$STAT_ID = io.MON$STAT_ID"
            " where a.MON$ATTACHMENT_ID = current_connection"));
    };
    const int antes = escritas();
    int total = 0;
    QElapsedTimer t;
    t.start();
    for (;;) {
        const int n = tarefa.ProcessaXMLs(filtro).processados;
        total += n;
        if (n < TAtualizaXProd::kLimiteArquivos)
            break;
    }
    const double ms = static_cast<double>(t.nsecsElapsed()) / 1e6 / total;
    if (paginas)
        *paginas = static_cast<double>(escritas() - antes) / total;
    return ms;
}

// The task and the floor per file, each the best of the rounds measured.
struct TarefaEPiso {
    double tarefa = 1e300;
    double piso = 1e300;
    double paginasTarefa = 0; // pages written per file, in the last round
    double paginasPiso = 0;

    // One round: the same files and invoices made anew for each, the task measured first.
    void Mede(const QString &base, int arquivos, int itensMinimo, int itensMaximo, const Banco &banco)
    {
        Prepara(base + QStringLiteral("/tarefa"), arquivos, QString(), itensMinimo, itensMaximo, banco);
        Prepara(base + QStringLiteral("/piso"), arquivos, QString(), itensMinimo, itensMaximo, banco);
        // The virtual machine's disk goes on writing what was just made (the history's hundreds of megabytes above
        // all) for a while after sync() returns: measured at once, every commit waited behind it (with the history,
        // the task ran 1.2 to 1.7 times slower, reading and writing the very same pages). Twenty seconds let it
        // settle, with or without the history, so that both are measured alike.
        QThread::sleep(20);
        DefineArquivoChave(QString());
        tarefa = std::min(tarefa, TarefaEmProcesso(base + QStringLiteral("/tarefa"), &paginasTarefa));
        piso = std::min(piso, Piso(base + QStringLiteral("/piso"), banco.indiceDaChave, &paginasPiso));
    }
};

// The line of a case with the branch's history: the task against the floor, and each against its own time in the
// case it is compared with.
void ImprimeHistorico(const QString &caso, const TarefaEPiso &medido, const TarefaEPiso &comparado,
                      const QString &comparacao)
{
    std::printf("%s: tarefa %.3f ms, piso %.3f ms por arquivo -> %.2fx; tarefa %.2fx e piso %.2fx o seu tempo %s\n",
                qPrintable(caso), medido.tarefa, medido.piso, medido.tarefa / medido.piso,
                medido.tarefa / comparado.tarefa, medido.piso / comparado.piso, qPrintable(comparacao));
}

// The whole task window in this process (offscreen), its Execute button pressed batch after batch; the restart
// after a full batch is replaced by pressing it again.
double JanelaEmProcesso(const QString &pasta)
{
    TAplicacao apl;
    ConfiguraAplicacao(apl, pasta);
    TdmConexao dm(&apl);
    dm.AtribuiConexao();
    dm.SQLConnection->Open();
    DefinePastaPrograma(pasta);
    LancadorReinicio() = [](const QString &, const QStringList &, const QProcessEnvironment &) { return true; };
    TfrmAtualizaDados janela(dm, apl);
    janela.show();
    const QString xml = PastaXMLDemo(pasta);
    janela.edtDirEntradaXML->setText(xml);
    janela.edtDataIni->SetDate(ToDateTime(QDate(2026, 11, 1)));
    janela.edtDataFim->SetDate(ToDateTime(QDate(2026, 11, 30)));
    janela.edtRevendas->setText(QStringLiteral("1"));
    const int total = TAtualizaXProd::ContaXMLs(xml);
    // Without a display the window copies each log line to standard output: kept out of the figures' way.
    std::fflush(stdout);
    const int saida = dup(STDOUT_FILENO);
    const int nulo = open("/dev/null", O_WRONLY);
    dup2(nulo, STDOUT_FILENO);
    QElapsedTimer t;
    t.start();
    for (int antes = total; antes > 0;) {
        janela.btnExecutarClick();
        const int depois = TAtualizaXProd::ContaXMLs(xml);
        if (depois >= antes)
            break;
        antes = depois;
    }
    const double ms = static_cast<double>(t.nsecsElapsed()) / 1e6 / total;
    std::fflush(stdout);
    dup2(saida, STDOUT_FILENO);
    close(saida);
    close(nulo);
    DefinePastaPrograma(QString());
    return ms;
}

// Times per document in ms, each the best of the passes kept (none kept yet: the largest time).
struct Leitura {
    double leitor = 1e300;
    double pugixml = 1e300;
    double textos = 1e300; // the parse plus a QString made of every text of the document
    double carga = 1e300;  // the reader's own steps before its first member: decoding, the text fixes and the load

    void Guarda(const Leitura &l)
    {
        leitor = std::min(leitor, l.leitor);
        pugixml = std::min(pugixml, l.pugixml);
        textos = std::min(textos, l.textos);
        carga = std::min(carga, l.carga);
    }
};

// CPU time of this thread, in ms: the reader does no I/O, so a loaded machine does not count against it.
double MsCPU()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

// The reader's time per file beside a plain pugixml parse of the same bytes, best of three passes each.
Leitura LeitorContraPugixml(const QString &pastaXml)
{
    QList<QByteArray> documentos;
    for (const QString &nome : QDir(pastaXml).entryList({QStringLiteral("*.xml")}, QDir::Files, QDir::Name)) {
        QFile f(QDir(pastaXml).filePath(nome));
        if (f.open(QIODevice::ReadOnly))
            documentos << f.readAll();
    }
    Leitura r;
    for (int passada = 0; passada < 3; ++passada) {
        double inicio = MsCPU();
        for (const QByteArray &bytes : documentos) {
            TNotaFiscalEletronica nota;
            QString erro;
            CarregaNotaDoXML(DecodificaTextoXML(bytes), nota, erro);
        }
        r.leitor = std::min(r.leitor, (MsCPU() - inicio) / documentos.size());
        inicio = MsCPU();
        for (const QByteArray &bytes : documentos) {
            pugi::xml_document doc;
            doc.load_buffer(bytes.constData(), static_cast<size_t>(bytes.size()));
        }
        r.pugixml = std::min(r.pugixml, (MsCPU() - inicio) / documentos.size());
        // What any reader that hands its values over as QString pays at least: the parse and one string per text.
        inicio = MsCPU();
        for (const QByteArray &bytes : documentos) {
            pugi::xml_document doc;
            doc.load_buffer(bytes.constData(), static_cast<size_t>(bytes.size()));
            std::vector<QString> textos;
            for (pugi::xml_node n = doc.first_child(); n;) {
                if (n.type() == pugi::node_pcdata)
                    textos.push_back(QString::fromUtf8(n.value()));
                if (n.first_child()) {
                    n = n.first_child();
                    continue;
                }
                while (n && !n.next_sibling())
                    n = n.parent();
                if (n)
                    n = n.next_sibling();
            }
        }
        r.textos = std::min(r.textos, (MsCPU() - inicio) / documentos.size());
        // The steps the reader takes before it reads a member: the text decoded, the indentation and B2B fixes,
        // the element taken out and loaded (safety scan, UTF-8, parse).
        inicio = MsCPU();
        for (const QByteArray &bytes : documentos) {
            try {
                leitor::DocumentoV400(DecodificaTextoXML(bytes));
            } catch (const std::exception &) {
                // A document the scenario made unreadable on purpose fails here as it does in the reader.
            }
        }
        r.carga = std::min(r.carga, (MsCPU() - inicio) / documentos.size());
    }
    return r;
}

void ImprimeTextos(const Leitura &l)
{
    std::printf("  (pugixml e um QString de cada texto: %.3f ms -> %.1fx o pugixml puro)\n", l.textos,
                l.textos / l.pugixml);
    std::printf("  (o leitor antes do primeiro membro, texto decodificado, corrigido e carregado: %.3f ms -> %.1fx)\n",
                l.carga, l.carga / l.pugixml);
}

// Processes carrying the run's mark in their environment: the program started and the copies it restarted.
bool ProcessoMarcado(const QString &pid, const QByteArray &marca)
{
    QFile f(QStringLiteral("/proc/%1/environ").arg(pid));
    return f.open(QIODevice::ReadOnly) && f.readAll().split('\0').contains(marca);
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
    // The program finds its Firebird root beside itself; a root named relative to the bench's folder would
    // leave the restarted copy without shared access to the database.
    amb.remove(QStringLiteral("FIREBIRD"));
    const QString marca = QUuid::createUuid().toString(QUuid::Id128);
    amb.insert(QStringLiteral("OMBREXA_BENCH"), marca);
    const QByteArray marcaAmbiente = "OMBREXA_BENCH=" + marca.toUtf8();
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
            if (!cmd.open(QIODevice::ReadOnly) || cmd.readAll().trimmed() != "ombrexa" ||
                !ProcessoMarcado(pid, marcaAmbiente))
                continue;
            algum = true;
            picos[pid.toLongLong()] = std::max(picos[pid.toLongLong()], PicoMemoriaKB(pid.toLongLong()));
        }
        const bool vazio = QDir(xml).entryList({QStringLiteral("*.xml")}, QDir::Files).isEmpty();
        if (!algum && vazio && primeiro.state() == QProcess::NotRunning)
            break;
        // Polled ten times a second: scanning /proc more often costs the machine more than it tells.
        primeiro.waitForFinished(100);
    }
    r.segundos = static_cast<double>(t.elapsed()) / 1000.0;
    for (const auto &p : picos)
        r.picoKB = std::max(r.picoKB, p.second);
    return r;
}

} // namespace

int main(int argc, char *argv[])
{
    // The same heap as the program's own process.
    AjustaHeapDoProcesso();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    // "leitor [arquivos|pasta] [passadas]": only the reader against plain pugixml, for profiling it on its own;
    // given a folder of documents it reads those instead of generating a scenario.
    if (args.value(0) == u"leitor") {
        const bool pastaDada = QFileInfo(args.value(1)).isDir();
        const QString pasta = pastaDada ? QString()
                                        : QDir::temp().filePath(QStringLiteral("ombrexa-bench-leitor-") +
                                                                QUuid::createUuid().toString(QUuid::Id128));
        if (!pastaDada)
            Prepara(pasta, args.value(1, QStringLiteral("1000")).toInt(), QString());
        const QString pastaXml = pastaDada ? args.value(1) : PastaXMLDemo(pasta);
        const int passadas = std::max(1, args.value(2, QStringLiteral("3")).toInt());
        Leitura melhor;
        for (int i = 0; i < passadas; ++i)
            melhor.Guarda(LeitorContraPugixml(pastaXml));
        std::printf("Leitor: %.3f ms por arquivo; pugixml puro: %.3f ms -> %.1fx (meta <= 5x)\n", melhor.leitor,
                    melhor.pugixml, melhor.leitor / melhor.pugixml);
        ImprimeTextos(melhor);
        if (!pastaDada)
            QDir(pasta).removeRecursively();
        return 0;
    }
    // "grande [itens]": only the one large document, task against floor, for profiling the per-row work;
    // "tarefa [arquivos] [notas de histórico]": only the task against the floor on a generated folder and, given a
    // number of invoices, the same again with that much of the branch's history in the database (the rounds of the two
    // alternate, so that both meet the same disk);
    // "semindice [arquivos] [notas de histórico]": the task against the floor with the branch's history (220,000
    // invoices unless given) in a database without the access key's index, in rounds alternating with the same in one
    // with it; 100 files unless given, since every query then reads the branch's invoices.
    // "visao [arquivos] [notas de histórico]": the task against the floor with the parts rows behind a view over the
    // table and an extension table (PoeItensNumaVisao), 60,000 invoices of the branch's history unless given, in rounds
    // alternating with the same on the table.
    if (args.value(0) == u"grande" || args.value(0) == u"tarefa" || args.value(0) == u"semindice" ||
        args.value(0) == u"visao") {
        const bool grande = args.value(0) == u"grande";
        const bool semIndice = args.value(0) == u"semindice";
        const bool visao = args.value(0) == u"visao";
        const QString arquivosPadrao = grande ? QStringLiteral("990") : semIndice ? QStringLiteral("100")
                                                                                  : QStringLiteral("300");
        const int n = std::max(1, args.value(1, arquivosPadrao).toInt());
        const QString historicoPadrao = semIndice ? QStringLiteral("220000") : visao ? QStringLiteral("60000") : QString();
        const int historico = grande ? 0 : args.value(2, historicoPadrao).toInt();
        const int arquivos = grande ? 1 : n, itensMinimo = grande ? n : 5, itensMaximo = grande ? n : 30;
        const QString base = QDir::temp().filePath(QStringLiteral("ombrexa-bench-") + args.value(0) + u'-' +
                                                   QUuid::createUuid().toString(QUuid::Id128));
        // "sem" the case compared with, "com" the case measured: the history, the history without the index, or the
        // parts rows behind a view with the history.
        const Banco referencia{semIndice || visao ? historico : 0, true};
        const Banco caso{historico, !semIndice, visao};
        TarefaEPiso sem, com;
        for (int rodada = 0; rodada < (semIndice ? 2 : 3); ++rodada) {
            sem.Mede(base + QStringLiteral("/sem"), arquivos, itensMinimo, itensMaximo, referencia);
            if (historico > 0 || visao)
                com.Mede(base + QStringLiteral("/com"), arquivos, itensMinimo, itensMaximo, caso);
        }
        const QString comHistorico = QStringLiteral("%1 arquivos com %2 notas de histórico da revenda").arg(n).arg(historico);
        if (grande)
            std::printf("Documento de %d itens: tarefa %.2f ms, piso %.2f ms -> %.2fx (meta <= 2x)\n", n, sem.tarefa,
                        sem.piso, sem.tarefa / sem.piso);
        else
            std::printf("%s: tarefa %.3f ms, piso %.3f ms por arquivo -> %.2fx (meta <= 1.25x); páginas gravadas por "
                        "arquivo: tarefa %.1f, piso %.1f\n",
                        qPrintable(semIndice || visao ? comHistorico : QStringLiteral("%1 arquivos").arg(n)),
                        sem.tarefa, sem.piso, sem.tarefa / sem.piso, sem.paginasTarefa, sem.paginasPiso);
        if (visao)
            std::printf("%s, os itens numa visão com tabela de extensão: tarefa %.3f ms, piso %.3f ms por arquivo -> "
                        "%.2fx (meta <= 1.25x); páginas gravadas por arquivo: tarefa %.1f, piso %.1f; tarefa %.2fx o "
                        "seu tempo na tabela (meta <= 2x)\n",
                        qPrintable(comHistorico), com.tarefa, com.piso, com.tarefa / com.piso, com.paginasTarefa,
                        com.paginasPiso, com.tarefa / sem.tarefa);
        else if (semIndice)
            ImprimeHistorico(comHistorico + QStringLiteral(", sem o índice da chave de acesso"), com, sem,
                             QStringLiteral("com o índice"));
        else if (historico > 0)
            ImprimeHistorico(comHistorico, com, sem, QStringLiteral("sem o histórico (meta perto de 1x)"));
        QDir(base).removeRecursively();
        return 0;
    }
    // "janela [arquivos]": only the whole window against the window-free task.
    if (args.value(0) == u"janela") {
        const int n = std::max(1, args.value(1, QStringLiteral("300")).toInt());
        const QString base = QDir::temp().filePath(QStringLiteral("ombrexa-bench-janela-") +
                                                   QUuid::createUuid().toString(QUuid::Id128));
        double msTarefa = 1e300, msJanela = 1e300;
        for (int rodada = 0; rodada < 3; ++rodada) {
            Prepara(base + QStringLiteral("/tarefa"), n, QString());
            Prepara(base + QStringLiteral("/janela"), n, QString());
            DefineArquivoChave(QString());
            msTarefa = std::min(msTarefa, TarefaEmProcesso(base + QStringLiteral("/tarefa")));
            msJanela = std::min(msJanela, JanelaEmProcesso(base + QStringLiteral("/janela")));
        }
        std::printf("%d arquivos: janela inteira %.3f ms, tarefa sem janela %.3f ms por arquivo -> %.2fx (meta <= "
                    "1.2x)\n",
                    n, msJanela, msTarefa, msJanela / msTarefa);
        QDir(base).removeRecursively();
        return 0;
    }
    const int arquivos = args.value(0, QStringLiteral("1000")).toInt();
    const QString programa = QDir(args.value(1, QStringLiteral("build/main"))).absolutePath();
    const int historico = args.value(2, QStringLiteral("220000")).toInt();
    const QString base = QDir::temp().filePath(QStringLiteral("ombrexa-bench-") + QUuid::createUuid().toString(QUuid::Id128));

    std::printf("Gerando %d arquivos (5-30 itens) por área de trabalho...\n", arquivos);
    std::fflush(stdout);
    const QString piso = base + QStringLiteral("/piso"), tarefa = base + QStringLiteral("/tarefa"),
                  janela = base + QStringLiteral("/janela");
    // Each measured twice in alternation, the better of each kept, so none pays alone for a cold file cache.
    double msPiso = 1e300, msTarefa = 1e300, msJanela = 1e300;
    for (int rodada = 0; rodada < 2; ++rodada) {
        for (const QString &p : {piso, tarefa, janela})
            Prepara(p, arquivos, QString());
        DefineArquivoChave(QString());
        msTarefa = std::min(msTarefa, TarefaEmProcesso(tarefa));
        msPiso = std::min(msPiso, Piso(piso));
        msJanela = std::min(msJanela, JanelaEmProcesso(janela));
    }
    Prepara(base + QStringLiteral("/leitor"), arquivos, QString());
    const Leitura leitura = LeitorContraPugixml(PastaXMLDemo(base + QStringLiteral("/leitor")));

    // One document of 990 items, three times each, the best kept.
    TarefaEPiso grande;
    for (int rodada = 0; rodada < 3; ++rodada)
        grande.Mede(base + QStringLiteral("/grande"), 1, 990, 990, {});
    // The same files with and without years of the branch's history in the database, both passes waiting for the
    // disk alike (the first figures above do not), alternating, twice each.
    TarefaEPiso semHistorico, comHistorico;
    for (int rodada = 0; historico > 0 && rodada < 2; ++rodada) {
        semHistorico.Mede(base + QStringLiteral("/sem-historico"), arquivos, 5, 30, {});
        comHistorico.Mede(base + QStringLiteral("/historico"), arquivos, 5, 30, {historico, true});
    }
    // The same history in a database without the access key's index, once, on a tenth of the files: each query then
    // reads the branch's invoices.
    const int arquivosSemIndice = std::max(10, arquivos / 10);
    TarefaEPiso semIndice;
    if (historico > 0)
        semIndice.Mede(base + QStringLiteral("/sem-indice"), arquivosSemIndice, 5, 30, {historico, false});

    std::printf("Piso (API cliente do Firebird + pugixml, comandos preparados uma vez): %.3f ms por arquivo\n", msPiso);
    std::printf("Tarefa em lotes, sem janela: %.3f ms por arquivo -> %.2fx o piso (meta <= 1.25x)\n", msTarefa,
                msTarefa / msPiso);
    std::printf("Leitor: %.3f ms por arquivo; pugixml puro: %.3f ms -> %.1fx (meta <= 5x)\n", leitura.leitor,
                leitura.pugixml, leitura.leitor / leitura.pugixml);
    ImprimeTextos(leitura);
    std::printf("Janela inteira: %.3f ms por arquivo -> %.2fx a tarefa sem janela (meta <= 1.2x)\n", msJanela,
                msJanela / msTarefa);
    std::printf("Documento de 990 itens: tarefa %.2f ms, piso %.2f ms -> %.2fx (meta <= 2x)\n", grande.tarefa,
                grande.piso, grande.tarefa / grande.piso);
    if (historico > 0)
        std::printf("Com %d notas de histórico da revenda: tarefa %.3f ms por arquivo -> %.2fx sem o histórico (%.3f ms; "
                    "meta perto de 1x), %.2fx o piso (%.3f ms)\n",
                    historico, comHistorico.tarefa, comHistorico.tarefa / semHistorico.tarefa, semHistorico.tarefa,
                    comHistorico.tarefa / comHistorico.piso, comHistorico.piso);
    if (historico > 0)
        std::printf("  sem o índice da chave de acesso (%d arquivos): tarefa %.3f ms por arquivo -> %.2fx com o índice, "
                    "%.2fx o piso (%.3f ms)\n",
                    arquivosSemIndice, semIndice.tarefa, semIndice.tarefa / comHistorico.tarefa,
                    semIndice.tarefa / semIndice.piso, semIndice.piso);
    std::fflush(stdout);

    Prepara(base + QStringLiteral("/programa"), arquivos, programa);
    const ResultadoPrograma r = ProgramaCompleto(base + QStringLiteral("/programa"), programa);
    std::printf("Programa completo (com reinícios): %.1f s, %.1f arquivos/s, pico de memória por processo %.1f MB "
                "(meta <= 150 MB)\n",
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
