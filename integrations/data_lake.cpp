// Data-lake settings, the registration post with its daily log, the customer look-up and the send threads.

#include "integrations/data_lake.h"

#include "app/aplicacao.h"
#include "app/dm_conexao.h"
#include "data/consulta_conexao.h"
#include "data/dm_funcoes_gerais_server.h"
#include "data/ponte_dll.h"
#include "platform/closed/vorndmsdlknfepdt.h"
#include "platform/closed/vxfuncoesgerais01.h"
#include "platform/core/exception.h"
#include "platform/db/client_dataset.h"
#include "platform/db/sql_connection.h"
#include "platform/db/sql_dataset.h"
#include "platform/web/http_cliente.h"
#include "util/formatacao.h"
#include "util/processo.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QUrl>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

namespace ombrexa {

namespace {

// Sent with every post as the form's "versao" field.
const QString kVersaoSistema = QStringLiteral("5.19");

// Serialises log writes, so lines of sends running on different threads never interleave in the
// day's file.
std::mutex mutexLog;

// Both name and value are percent-encoded, so no value can break the &-separated form. For
// example, "CNPJ" with "1/2" gives "CNPJ=1%2F2".
QByteArray CampoFormulario(const QString &nome, const QString &valor)
{
    return QUrl::toPercentEncoding(nome) + '=' + QUrl::toPercentEncoding(valor);
}

// The running sends, so that the program's end can wait for them.
struct EnviosEmCurso {
    // Guards quantos. livre is notified each time a send ends.
    std::mutex mutex;
    std::condition_variable livre;
    int quantos = 0;
};
// Built on first use and shared by the send threads and the waiter at the program's end.
EnviosEmCurso &Envios()
{
    static EnviosEmCurso envios;
    return envios;
}

// Writes each mark's earlier ENVIADO_DATALAKE and DTA_ENVIADO_DATALAKE back to its row. It works
// on a clone, so the send thread never uses the caller's connection for the updates.
void PoeMarcasAnteriores(TSQLConnection &base, const QList<TdmFuncoesGeraisServer::TMarcaDataLake> &marcas)
{
    std::unique_ptr<TSQLConnection> propria = base.CloneConnection();
    for (const TdmFuncoesGeraisServer::TMarcaDataLake &m : marcas) {
        QStringList condicao;
        for (const QString &chave : m.Chaves)
            condicao << chave + QStringLiteral(" = ?");
        TSQLDataSet comando;
        comando.SetSQLConnection(propria.get());
        // The statement is assembled from the mark's table and key names. With keys EMPRESA and
        // NOTA it reads "update T set ENVIADO_DATALAKE = ?, DTA_ENVIADO_DATALAKE = ? where EMPRESA
        // = ? and NOTA = ?".
        comando.SetCommandText(QStringLiteral("update ") + m.Tabela +
                               QStringLiteral(" set ENVIADO_DATALAKE = ?, DTA_ENVIADO_DATALAKE = ? where ") +
                               condicao.join(QStringLiteral(" and ")));
        comando.Params().Add(QString(), m.Enviado);
        comando.Params().Add(QString(), m.DtaEnviado);
        // Key values are bound after the two mark values, so ValoresChave must follow the order
        // and count of Chaves.
        for (const QVariant &v : m.ValoresChave)
            comando.Params().Add(QString(), v);
        // An update that throws leaves the later marks as they are and skips Close. The clone is
        // still released by its unique_ptr, and the thread logs the message.
        comando.ExecSQL();
    }
    propria->Close();
}

} // namespace

QString NCMDataLake(const QString &posicaoFiscal)
{
    if (posicaoFiscal.isEmpty() || posicaoFiscal == QLatin1String("99"))
        return QStringLiteral("00000000");
    // A nine-character code such as "842123001" gives "84212300", and "8421" gives "84".
    return posicaoFiscal.length() > 7 ? posicaoFiscal.left(8) : posicaoFiscal.left(2);
}

bool GtinDataLake(const QString &gtin)
{
    return !gtin.isEmpty() && !gtin.contains(QLatin1String("SEM GTIN"));
}

QString DataHoraDataLake(const QDateTime &momento)
{
    return momento.toString(QStringLiteral("yyyy-MM-ddThh:mm:ss")) + QLatin1Char('Z');
}

QString PastaDataLake()
{
    const QString pasta = ConfiguracaoDataLake().Pasta;
    return pasta.isEmpty() ? QFileInfo(CaminhoExecutavel()).absolutePath() : pasta;
}

QString ArquivoLogDataLake()
{
    // The name is rebuilt on each call from the current date, so a run that crosses midnight
    // writes to a new file.
    const QString nome = QStringLiteral("VornDmsDlkNfe_") + QDate::currentDate().toString(QStringLiteral("yyyyMMdd")) +
                         QStringLiteral(".log");
    const QString pasta = PastaDataLake();
    if (QFileInfo(pasta).isWritable())
        return QDir(pasta).filePath(nome);
    const QString dados = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    // The user data folder may not exist yet, so mkpath creates it before the file is opened.
    QDir().mkpath(dados);
    return QDir(dados).filePath(nome);
}

bool GravaLinhaLogDataLake(const QString &login, const QString &texto)
{
    // Without the switch file, nothing is written and the call still answers true.
    if (!QFileInfo::exists(QDir(PastaDataLake()).filePath(QStringLiteral("VornDmsDlkNfe.cfg"))))
        return true;
    // An empty text writes an empty line, which spaces the blocks of one post.
    const QString linha = texto.isEmpty() ? QString()
                                          : QLatin1Char('[') + login + QLatin1Char(' ') +
                                                QTime::currentTime().toString(QStringLiteral("hh:mm:ss")) +
                                                QStringLiteral("]-> ") + texto;
    // The lock covers opening and writing, so one line goes out whole before the next thread
    // appends.
    std::lock_guard<std::mutex> trava(mutexLog);
    QFile arquivo(ArquivoLogDataLake());
    if (!arquivo.open(QIODevice::Append | QIODevice::Text))
        return false;
    const QByteArray bytes = linha.toUtf8() + '\n';
    // True only when every byte of the line, newline included, was written.
    return arquivo.write(bytes) == bytes.size();
}

bool PostaDataLake(const TEnvioDataLake &envio)
{
    const auto log = [&envio](const QString &texto) { GravaLinhaLogDataLake(envio.Login, texto); };
    QString empresa = envio.Empresa;
    // In the test environment, the branch's name is replaced before special characters are taken
    // out.
    if (envio.Ambiente == QLatin1String("H"))
        empresa = QStringLiteral("Demonstracao");
    const QList<QPair<QString, QString>> campos{
        {QStringLiteral("operacao"), envio.Operacao},
        {QStringLiteral("company"), RetiraEspeciais(empresa)},
        {QStringLiteral("razao"), envio.RazaoSocial},
        {QStringLiteral("ibge"), envio.CodigoMunicipio},
        {QStringLiteral("dlkauto"), ExtraiCampoWide(envio.Vendas, 1, QLatin1Char('|'))},
        {QStringLiteral("placa"), ExtraiCampoWide(envio.Vendas, 2, QLatin1Char('|'))},
        {QStringLiteral("chassi"), ExtraiCampoWide(envio.Vendas, 3, QLatin1Char('|'))},
        {QStringLiteral("origem"), ExtraiCampoWide(envio.Vendas, 4, QLatin1Char('|'))},
        {QStringLiteral("versao"), kVersaoSistema},
        {QStringLiteral("CNPJ"), envio.CNPJ},
        {QStringLiteral("referenceDate"), FromDateTime(envio.DataReferencia).toString(QStringLiteral("yyyy-MM-dd"))},
        {QStringLiteral("dateTime"), QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-ddThh:mm:ss.zzz"))},
        {QStringLiteral("bodyJson"), envio.Documento}};
    // Fields with an empty value are left out of the form rather than sent empty.
    QList<QByteArray> pares;
    for (const auto &[nome, valor] : campos)
        if (!valor.isEmpty())
            pares << CampoFormulario(nome, valor);

    log(QString());
    log(QStringLiteral("===== Inicio Envio Vorn DLK ====="));
    log(QStringLiteral("Empresa: [") + empresa + QLatin1Char(']'));
    log(QStringLiteral("Operacao: [") + envio.Operacao + QLatin1Char(']'));
    log(QStringLiteral("Envio: ") + envio.Documento);
    const TConfiguracaoDataLake cfg = ConfiguracaoDataLake();
    TTemposHttp tempos;
    tempos.ConexaoMs = 10000;
    // Ten seconds are allowed to connect, and the whole exchange gets the configured seconds: 30
    // gives 30000 ms.
    tempos.TotalMs = cfg.TempoLimiteSegundos * 1000;
    bool enviado = false;
    try {
        const TRespostaHttp resposta = RequisicaoHttp(
            QStringLiteral("POST"), cfg.EnderecoRegistro, pares.join('&'),
            {QStringLiteral("Content-Type: application/x-www-form-urlencoded"),
             QStringLiteral("Accept-Charset: UTF-8"),
             QStringLiteral("User-Agent: Mozilla/5.0 (Windows NT 6.1; Win64; x64; rv:25.0) Gecko/20100101 Firefox/25.0"),
             QStringLiteral("Accept: application/json, text/plain; q=0.9, text/html;q=0.8,"),
             QStringLiteral("Content-Encoding: raw")},
            tempos);
        // Any status of 400 or more is logged as an error. For statuses outside the listed five,
        // an empty body is replaced by the message EHttpErro builds. A listed status logs its body
        // as it came, even when empty.
        if (resposta.Status >= 400) {
            static const QList<long> kCorpoComoVeio{400, 401, 403, 404, 422};
            QString erro = QString::fromUtf8(resposta.Corpo);
            if (!kCorpoComoVeio.contains(resposta.Status) && erro.isEmpty())
                erro = EHttpErro(resposta.Status, resposta.Corpo, cfg.EnderecoRegistro).Message();
            log(QStringLiteral("Erro ao enviar Vorn DLK: [") + erro + QLatin1Char(']'));
        } else {
            log(QStringLiteral("Retorno: ") + QString::fromUtf8(resposta.Corpo));
            // A reply below 400 is logged, but only 200 to 299 counts as sent, so a 3xx answers
            // false.
            enviado = resposta.Status >= 200 && resposta.Status < 300;
        }
    } catch (const Exception &e) {
        // A transport failure or time-out raised by RequisicaoHttp is logged, and the post answers
        // false.
        log(QStringLiteral("Erro ao enviar Vorn DLK: [") + e.Message() + QLatin1Char(']'));
    }
    log(QStringLiteral("===== Fim Envio Vorn DLK ====="));
    log(QString());
    return enviado;
}

void DisparaEnvioDataLake(const TEnvioDataLake &envio, const QList<TdmFuncoesGeraisServer::TMarcaDataLake> &marcas,
                          TSQLConnection *base)
{
    {
        // The count goes up before the thread starts, so a waiter running right after this call
        // cannot see zero while the post is still to begin.
        std::lock_guard<std::mutex> trava(Envios().mutex);
        ++Envios().quantos;
    }
    // envio and marcas are copied into the thread. base is a pointer the thread only clones, and
    // only when marks must be put back.
    std::thread([envio, marcas, base] {
        if (!PostaDataLake(envio) && !marcas.isEmpty() && base) {
            try {
                PoeMarcasAnteriores(*base, marcas);
            } catch (const Exception &e) {
                GravaLinhaLogDataLake(envio.Login,
                                      QStringLiteral("Erro ao desfazer as marcas de envio: [") + e.Message() +
                                          QLatin1Char(']'));
            }
        }
        // The decrement and notify run on every path, including a failed put-back, because its
        // exception is caught above.
        std::lock_guard<std::mutex> trava(Envios().mutex);
        --Envios().quantos;
        Envios().livre.notify_all();
    }).detach();
}

bool AguardaEnviosDataLake(int ms)
{
    std::unique_lock<std::mutex> trava(Envios().mutex);
    // The predicate answers at once when nothing runs and guards against spurious wake-ups. False
    // means sends were still running after ms.
    return Envios().livre.wait_for(trava, std::chrono::milliseconds(ms), [] { return Envios().quantos == 0; });
}

int TempoEsperaEnviosDataLakeMs()
{
    // The margin is two seconds, so a 30-second limit gives 32000 ms.
    return ConfiguracaoDataLake().TempoLimiteSegundos * 1000 + 2000;
}

// ---- Settings of the module ----

void TdmFuncoesGeraisServer::CarregaParametrosDataLake(int pEmpresa, int pRevenda)
{
    // A failed read is kept rather than raised at once. The environment and defaults below are
    // still set, and then it is raised as EDatabaseError.
    std::unique_ptr<Exception> falha;
    try {
        const auto linha = AbreConsultaConexao(
            QStringLiteral("select EMP.URL_API_DATALAKE, EMP.USR_DATALAKE, EMP.PWD_DATALAKE, EMP.DMN_DATALAKE, "
                           "REV.CNPJ, REV.MARCA, REV.NOME_FANTASIA, FCP.COD_MUNICIPIO from GER_REVENDA REV "
                           "join GER_EMPRESA EMP on REV.EMPRESA = EMP.EMPRESA "
                           "join FAT_CLIENTE CLI on REV.CLIENTE = CLI.CLIENTE "
                           "join FAT_CEP FCP on CLI.CEP_ENTREGA = FCP.CEP "
                           "where REV.EMPRESA = ? and REV.REVENDA = ?"),
            {pEmpresa, pRevenda});
        // With no row, the fields keep what an earlier load gave them, and only empty ones take
        // the defaults below.
        if (!linha->IsEmpty()) {
            linha->First();
            // The fields follow the select's column order: link, user, password, domain, CNPJ,
            // brand, trade name, municipality code.
            QString *const destinos[] = {&FLinkDataLake,  &FUsuarioDataLake, &FSenhaDataLake,
                                         &FDominioDataLake, &FCNPJDataLake,  &FMarcaDataLake,
                                         &FFantasiaDataLake, &FCodigoMunicipio};
            for (int i = 0; i < 8; ++i)
                *destinos[i] = linha->Fields(i)->AsString();
        }
    } catch (const Exception &e) {
        falha = std::make_unique<Exception>(e.Message());
    }
    const TConfiguracaoDataLake cfg = ConfiguracaoDataLake();
    const QString fantasia = FFantasiaDataLake.toUpper();
    // The test environment applies when the company's CNPJ holds the configured test root, or the
    // upper-cased trade name holds one of three marker words. The name is judged before padrao
    // fills it, so an empty name from the database cannot match a word.
    const bool teste = (!cfg.RaizCnpjTeste.isEmpty() && m_apl->CNPJ().contains(cfg.RaizCnpjTeste)) ||
                       fantasia.contains(QLatin1String("TESTE")) || fantasia.contains(QLatin1String("VORN")) ||
                       fantasia.contains(QLatin1String("TREINAMENTO"));
    FAmbienteDataLake = teste ? QStringLiteral("H") : QStringLiteral("P");
    const auto padrao = [](QString &campo, const QString &valor) {
        if (campo.isEmpty())
            campo = valor;
    };
    padrao(FLinkDataLake, cfg.EnderecoApi);
    padrao(FUsuarioDataLake, cfg.Usuario);
    padrao(FSenhaDataLake, cfg.Senha);
    padrao(FDominioDataLake, QStringLiteral("kestor"));
    padrao(FCNPJDataLake, m_apl->CNPJ());
    padrao(FMarcaDataLake, m_apl->Marca());
    padrao(FFantasiaDataLake, m_apl->NomeFantasia());
    if (falha)
        throw EDatabaseError(falha->Message());
}

void TdmFuncoesGeraisServer::GravaLogDataLake(const QString &pTexto)
{
    GravaLinhaLogDataLake(m_apl->LoginUsuario(), pTexto);
}

void TdmFuncoesGeraisServer::EnviaDataLake(const QString &pOperacao, const QString &pEmpresa, const QString &pCNPJ,
                                           TDateTime pDataReferencia, const QString &pVendas,
                                           const QString &pDocumento)
{
    // A synchronous post on the caller's thread whose answer is dropped. Environment and
    // municipality come from the last CarregaParametrosDataLake, so that load must run first.
    PostaDataLake({pOperacao, pEmpresa, pCNPJ, FAmbienteDataLake, FCodigoMunicipio, m_apl->RazaoSocial(),
                   m_apl->LoginUsuario(), pDataReferencia, pVendas, pDocumento});
}

QString TdmFuncoesGeraisServer::BuscaClienteDataLake(const QString &pCpf, const QString &pUsuario,
                                                     const QString &pCgcEmpresa, const QString &pEnderecoWeb)
{
    // The context is handed over before the library call, which also receives the current session.
    // The answer comes back through resultado.
    EntregaContextoDLL();
    QString resultado;
    DLL_BuscaClienteDataLake(resultado, pCpf, pUsuario, pCgcEmpresa, pEnderecoWeb, SessaoAtualDLL());
    return resultado;
}

} // namespace ombrexa
