#include "tests/support/autoridade_fake.h"

#include "tests/support/gzip_teste.h"

#include <QDateTime>
#include <QDir>
#include <QMutex>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryFile>
#include <httplib.h>
#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <netinet/in.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <thread>

namespace ombrexa::teste {

namespace {

// Matches only the first element written exactly as "<nome>" (no attributes) whose content holds
// no "<". For example, "<x><tpAmb>2</tpAmb></x>" with "tpAmb" gives "2". The name is placed into
// the pattern unescaped, and an absent element gives an empty string.
QString Tag(const QString &xml, const QString &nome)
{
    const QRegularExpression re(QStringLiteral("<%1>([^<]*)</%1>").arg(nome));
    const QRegularExpressionMatch m = re.match(xml);
    return m.hasMatch() ? m.captured(1) : QString();
}

// The request inside "<xxxDadosMsg ...>...</xxxDadosMsg>", byte for byte.
QString DadosMsg(const QString &soap)
{
    // The backreference makes the closing tag use the same prefix as the opening one. The greedy
    // (.*) with DotMatchesEverything runs to the last such closing tag, so newlines and inner
    // markup are kept as sent.
    const QRegularExpression re(QStringLiteral("<(nfe|cte)DadosMsg[^>]*>(.*)</\\1DadosMsg>"),
                                QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch m = re.match(soap);
    return m.hasMatch() ? m.captured(2) : QString();
}

// wsdl ends the namespace of nfeResultMsg, so callers pass the service name, for example
// "NFeStatusServico4", and resultado is inserted unescaped.
QString Soap(const QString &wsdl, const QString &resultado)
{
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?><soap:Envelope "
                          "xmlns:soap=\"http://www.w3.org/2003/05/soap-envelope\"><soap:Body><nfeResultMsg "
                          "xmlns=\"http://www.portalfiscal.inf.br/nfe/wsdl/%1\">%2</nfeResultMsg></soap:Body>"
                          "</soap:Envelope>")
        .arg(wsdl, resultado);
}

// The "-03:00" suffix is appended to local time whatever the machine's actual zone is.
QString Agora()
{
    return QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")) + QStringLiteral("-03:00");
}

// Header names are lower-cased into a QMap, so of repeated headers only the last one iterated
// survives. The record is built outside the lock and only the append is guarded, so callers must
// not already hold trava.
void GuardaPedido(QList<PedidoRecebido> &lista, QMutex &trava, const httplib::Request &req, const QString &dados)
{
    PedidoRecebido p;
    p.metodo = QString::fromStdString(req.method);
    p.caminho = QString::fromStdString(req.path);
    for (const auto &[nome, valor] : req.headers)
        p.cabecalhos.insert(QString::fromStdString(nome).toLower(), QString::fromStdString(valor));
    p.corpo = QString::fromStdString(req.body);
    p.dados = dados;
    QMutexLocker guarda(&trava);
    lista << p;
}

// bind_to_any_port lets the system pick a free port and returns it, or a value of 0 or less on
// failure. Listening runs on its own thread, and the loop waits up to about 2000 ms for is_running
// so a test does not connect too early. If the server never starts, it returns without error. The
// thread holds servidor by reference, so the server must outlive the join.
void Inicia(httplib::Server &servidor, int &porta, std::thread &linha)
{
    porta = servidor.bind_to_any_port("127.0.0.1");
    if (porta <= 0)
        throw std::runtime_error("bind");
    linha = std::thread([&servidor] { servidor.listen_after_bind(); });
    for (int i = 0; i < 2000 && !servidor.is_running(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

} // namespace

// Output and errors are merged because xmllint reports validation errors on stderr. A missing
// binary or a run over 60 s makes waitForFinished fail and returns the fixed message, so even then
// the result is non-empty.
QString ValidaComXmllint(const QString &arquivoXml, const QString &esquema)
{
    QProcess xmllint;
    xmllint.setProcessChannelMode(QProcess::MergedChannels);
    xmllint.start(QStringLiteral("xmllint"), {QStringLiteral("--noout"), QStringLiteral("--nonet"),
                                              QStringLiteral("--schema"), esquema, arquivoXml});
    if (!xmllint.waitForFinished(60000))
        return QStringLiteral("xmllint não terminou");
    const QString saida = QString::fromUtf8(xmllint.readAll());
    return xmllint.exitCode() == 0 ? QString() : saida;
}

// The document goes to a temporary file that lives until the function returns, which covers the
// whole xmlsec1 run.
QString VerificaComXmlsec1(const QByteArray &xml, const QStringList &elementosAssinados, const QStringList &confiaveis,
                           const QStringList &intermediarias)
{
    QTemporaryFile arquivo;
    if (!arquivo.open())
        return QStringLiteral("arquivo temporário");
    arquivo.write(xml);
    arquivo.flush();
    QStringList argumentos{QStringLiteral("--verify")};
    // Registering each element's Id attribute in the NF-e namespace lets xmlsec1 resolve Reference
    // URIs like "#NFe..." to that element.
    for (const QString &e : elementosAssinados)
        argumentos << QStringLiteral("--id-attr:Id") << QStringLiteral("http://www.portalfiscal.inf.br/nfe:") + e;
    for (const QString &c : confiaveis)
        argumentos << QStringLiteral("--trusted-pem") << c;
    for (const QString &c : intermediarias)
        argumentos << QStringLiteral("--untrusted-pem") << c;
    argumentos << arquivo.fileName();
    QProcess xmlsec1;
    xmlsec1.setProcessChannelMode(QProcess::MergedChannels);
    xmlsec1.start(QStringLiteral("xmlsec1"), argumentos);
    if (!xmlsec1.waitForFinished(60000))
        return QStringLiteral("xmlsec1 não terminou: ") + xmlsec1.errorString();
    const QString saida = QString::fromUtf8(xmlsec1.readAll());
    // Success needs both a normal exit and exit code 0, so a crash counts as failure and returns
    // the captured text.
    return xmlsec1.exitStatus() == QProcess::NormalExit && xmlsec1.exitCode() == 0 ? QString() : saida;
}

struct AutoridadeFake::Dados {
    std::unique_ptr<httplib::SSLServer> servidor;
    std::thread linha;
    int porta = 0;
    mutable QMutex trava;
    Modo modo = Modo::Normal;
    // Seconds slept in Modo::Demora; DefineModo overwrites it.
    int demora = 3;
    // Access key mapped to the cStat and xMotivo answered by the protocol query.
    QMap<QString, QPair<QString, QString>> consultas;
    // Used by the distribution services only while no documents are seeded for that service.
    int maxNsu = 0;
    struct DocZip {
        QString schema;
        QString conteudo;
    };
    // Keyed by service name without the leading "/", to match caminho.mid(1) in Responde. QMap
    // keeps NSUs ascending, which upperBound relies on.
    QMap<QString, QMap<qint64, DocZip>> distribuicao; // by service, then NSU
    QList<PedidoRecebido> pedidos;
    QStringList erros;
    QString caClientes;
    QStringList intermediarias;
    // Path mapped to redirect status and Location. value() on an absent path gives status 0, which
    // the handler reads as "no redirect".
    QMap<QString, QPair<int, QString>> redirecionamentos;

    // QMutex is not recursive, so this must never be called while trava is held. Esquema and
    // Assinatura are called from Responde outside the lock.
    void Erro(const QString &texto)
    {
        QMutexLocker guarda(&trava);
        erros << texto;
    }

    // Schema check of the request with the published schema, apart from the program's own copy; relativo is the
    // schema's path under the published set.
    bool Esquema(const QString &dados, const QString &relativo)
    {
        // Validation runs on a temporary file because xmllint reads files. The result only
        // reports; callers decide what to answer.
        QTemporaryFile arquivo;
        arquivo.open();
        arquivo.write(dados.toUtf8());
        arquivo.flush();
        const QString erro =
            ValidaComXmllint(arquivo.fileName(), QDir(qEnvironmentVariable("OMBREXA_SCHEMAS_DIR")).filePath(relativo));
        if (!erro.isEmpty())
            Erro(relativo + QStringLiteral(": ") + erro);
        return erro.isEmpty();
    }

    bool Assinatura(const QString &dados, const QString &elemento)
    {
        // caClientes is read without the lock because it is set once in the constructor, before
        // the server thread starts.
        QStringList confiaveis{caClientes};
        QStringList meio;
        {
            QMutexLocker guarda(&trava);
            meio = intermediarias;
        }
        // Only the copy is used, so the xmlsec1 run does not block setters or other handlers on
        // trava.
        const QString erro = VerificaComXmlsec1(dados.toUtf8(), {elemento}, confiaveis, meio);
        if (!erro.isEmpty())
            Erro(QStringLiteral("assinatura: ") + erro);
        return erro.isEmpty();
    }

    // The published schema of an event request, by the event's type.
    static QString EsquemaEvento(const QString &tipo)
    {
        if (tipo == QLatin1String("110110"))
            return QStringLiteral("eventos-dfe/envCCe_v1.00.xsd");
        if (tipo == QLatin1String("110111"))
            return QStringLiteral("eventos-dfe/envEventoCancNFe_v1.00.xsd");
        if (tipo.startsWith(QLatin1String("2102")))
            return QStringLiteral("eventos-dfe/envConfRecebto_v1.00.xsd");
        return QStringLiteral("eventos-dfe/envEvento_v1.00.xsd");
    }

    // Dispatch is by exact path. An unknown path returns an empty string, which the handler turns
    // into 404.
    QString Responde(const QString &caminho, const QString &dados)
    {
        const QString nfe = QStringLiteral("xmlns=\"http://www.portalfiscal.inf.br/nfe\"");
        if (caminho == QLatin1String("/NFeStatusServico4")) {
            // tpAmb and cUF are echoed from the request, so a request missing them gets empty
            // elements back.
            const bool ok = Esquema(dados, QStringLiteral("nfe-4.00/consStatServ_v4.00.xsd"));
            return Soap(QStringLiteral("NFeStatusServico4"),
                        QStringLiteral("<retConsStatServ versao=\"4.00\" %1><tpAmb>%2</tpAmb><verAplic>FAKE</verAplic>"
                                       "<cStat>%3</cStat><xMotivo>%4</xMotivo><cUF>%5</cUF><dhRecbto>%6</dhRecbto>"
                                       "</retConsStatServ>")
                            .arg(nfe, Tag(dados, QStringLiteral("tpAmb")), ok ? QStringLiteral("107") : QStringLiteral("225"),
                                 ok ? QStringLiteral("Servico em Operacao") : QStringLiteral("Rejeicao: Falha no Schema XML"),
                                 Tag(dados, QStringLiteral("cUF")), Agora()));
        }
        if (caminho == QLatin1String("/NFeConsultaProtocolo4")) {
            const bool ok = Esquema(dados, QStringLiteral("nfe-4.00/consSitNFe_v4.00.xsd"));
            const QString chave = Tag(dados, QStringLiteral("chNFe"));
            QPair<QString, QString> estado;
            {
                QMutexLocker guarda(&trava);
                // An unseeded key answers 217, "not in the database".
                estado = consultas.value(chave, {QStringLiteral("217"), QStringLiteral("Rejeicao: NF-e nao consta na base de dados da SEFAZ")});
            }
            // A schema failure overrides even a seeded state.
            if (!ok)
                estado = {QStringLiteral("225"), QStringLiteral("Rejeicao: Falha no Schema XML")};
            // protNFe is attached for any state except 217 and schema failure, always with cStat
            // 100 inside. A key seeded with "101", for example, answers cStat 101 outside and 100
            // inside protNFe.
            const QString prot = estado.first == QLatin1String("217") || !ok
                                     ? QString()
                                     : QStringLiteral("<protNFe versao=\"4.00\"><infProt><tpAmb>2</tpAmb><verAplic>FAKE</verAplic>"
                                                      "<chNFe>%1</chNFe><dhRecbto>%2</dhRecbto><nProt>135260000000001</nProt>"
                                                      "<cStat>100</cStat><xMotivo>Autorizado o uso da NF-e</xMotivo></infProt></protNFe>")
                                           .arg(chave, Agora());
            return Soap(QStringLiteral("NFeConsultaProtocolo4"),
                        QStringLiteral("<retConsSitNFe versao=\"4.00\" %1><tpAmb>2</tpAmb><verAplic>FAKE</verAplic>"
                                       "<cStat>%2</cStat><xMotivo>%3</xMotivo><cUF>35</cUF><dhRecbto>%4</dhRecbto>"
                                       "<chNFe>%5</chNFe>%6</retConsSitNFe>")
                            .arg(nfe, estado.first, estado.second, Agora(), chave, prot));
        }
        if (caminho == QLatin1String("/NFeRecepcaoEvento4")) {
            // Both checks run before they are combined, so a request failing both leaves two
            // entries in Erros.
            const bool esquema = Esquema(dados, EsquemaEvento(Tag(dados, QStringLiteral("tpEvento"))));
            const bool assinatura = Assinatura(dados, QStringLiteral("infEvento"));
            const bool ok = esquema && assinatura;
            return Soap(QStringLiteral("NFeRecepcaoEvento4"),
                        QStringLiteral("<retEnvEvento versao=\"1.00\" %1><idLote>%2</idLote><tpAmb>2</tpAmb>"
                                       "<verAplic>FAKE</verAplic><cOrgao>35</cOrgao><cStat>128</cStat><xMotivo>Lote de "
                                       "Evento Processado</xMotivo><retEvento versao=\"1.00\"><infEvento><tpAmb>2</tpAmb>"
                                       "<verAplic>FAKE</verAplic><cOrgao>35</cOrgao><cStat>%3</cStat><xMotivo>%4</xMotivo>"
                                       "<chNFe>%5</chNFe><tpEvento>%6</tpEvento><nSeqEvento>1</nSeqEvento>"
                                       "<dhRegEvento>%7</dhRegEvento>%8</infEvento></retEvento></retEnvEvento>")
                            .arg(nfe, Tag(dados, QStringLiteral("idLote")),
                                 ok ? QStringLiteral("135") : (esquema ? QStringLiteral("297") : QStringLiteral("225")),
                                 ok ? QStringLiteral("Evento registrado e vinculado a NF-e")
                                    : (esquema ? QStringLiteral("Rejeicao: Assinatura difere do calculado")
                                               : QStringLiteral("Rejeicao: Falha no Schema XML")),
                                 Tag(dados, QStringLiteral("chNFe")), Tag(dados, QStringLiteral("tpEvento")), Agora(),
                                 ok ? QStringLiteral("<nProt>135260000000077</nProt>") : QString()));
        }
        if (caminho == QLatin1String("/NFeInutilizacao4")) {
            // Evaluated before the signature so both checks always run despite the && below;
            // either failure answers the schema-rejection text.
            const bool esquema = Esquema(dados, QStringLiteral("nfe-4.00/inutNFe_v4.00.xsd"));
            const bool ok = Assinatura(dados, QStringLiteral("infInut")) && esquema;
            return Soap(QStringLiteral("NFeInutilizacao4"),
                        QStringLiteral("<retInutNFe versao=\"4.00\" %1><infInut><tpAmb>2</tpAmb><verAplic>FAKE</verAplic>"
                                       "<cStat>%2</cStat><xMotivo>%3</xMotivo><cUF>35</cUF><dhRecbto>%4</dhRecbto>%5"
                                       "</infInut></retInutNFe>")
                            .arg(nfe, ok ? QStringLiteral("102") : QStringLiteral("225"),
                                 ok ? QStringLiteral("Inutilizacao de numero homologado")
                                    : QStringLiteral("Rejeicao: Falha no Schema XML"),
                                 Agora(), ok ? QStringLiteral("<nProt>135260000000088</nProt>") : QString()));
        }
        if (caminho == QLatin1String("/NFeDistribuicaoDFe") || caminho == QLatin1String("/CTeDistribuicaoDFe")) {
            // Both published versions are served; the request is held to the one it declares.
            const QString versao =
                QRegularExpression(QStringLiteral("<distDFeInt[^>]*versao=\"([^\"]*)\"")).match(dados).captured(1);
            if (caminho == QLatin1String("/NFeDistribuicaoDFe"))
                Esquema(dados, QStringLiteral("eventos-dfe/distDFeInt_v%1.xsd").arg(versao));
            // A missing or non-numeric ultNSU reads as 0, asking from the start.
            const qint64 ult = Tag(dados, QStringLiteral("ultNSU")).toLongLong();
            qint64 max = 0;
            qint64 ultimo = 0;
            QString lote;
            {
                QMutexLocker guarda(&trava);
                // The service's map is copied so that building the batch needs no further locking.
                const QMap<qint64, DocZip> semeados = distribuicao.value(caminho.mid(1));
                if (semeados.isEmpty()) {
                    max = maxNsu;
                    ultimo = max;
                    // Unseeded behaviour: with DefineMaxNsu(5), ultNSU 0 yields one fixed docZip
                    // with NSU 000000000000005 and cStat 138. ultNSU 5 yields 137 with ultNSU and
                    // maxNSU both 5.
                    if (ult < max)
                        lote = QStringLiteral("<docZip NSU=\"%1\" schema=\"resNFe_v1.01.xsd\">H4sIAAAAAAAAAwMAAAAAAAAAAAA="
                                              "</docZip>")
                                   .arg(max, 15, 10, QLatin1Char('0'));
                } else {
                    max = semeados.lastKey();
                    int n = 0;
                    ultimo = max;
                    // upperBound starts after ult and at most 50 entries are served. For seeded
                    // NSUs 1..120 and ultNSU 0, it serves 1..50 with ultNSU 50 and maxNSU 120; the
                    // next call with 50 gets 51..100. If nothing is after ult, ultimo stays at
                    // max.
                    for (auto it = semeados.upperBound(ult); it != semeados.end() && n < 50; ++it, ++n) {
                        ultimo = it.key();
                        lote += QStringLiteral("<docZip NSU=\"%1\" schema=\"%2\">%3</docZip>")
                                    .arg(it.key(), 15, 10, QLatin1Char('0'))
                                    .arg(it->schema, it->conteudo);
                    }
                }
            }
            const bool tem = !lote.isEmpty();
            const QString ns = caminho.startsWith(QLatin1String("/CTe")) ? QStringLiteral("http://www.portalfiscal.inf.br/cte")
                                                                     : QStringLiteral("http://www.portalfiscal.inf.br/nfe");
            // The first arg fills %1 to %4, and the later ones fill %5 to %7 in turn. The lote
            // goes in last, so no later arg call rescans text from the documents.
            return Soap(caminho.mid(1),
                        QStringLiteral("<retDistDFeInt versao=\"1.00\" xmlns=\"%1\"><tpAmb>2</tpAmb><verAplic>FAKE</verAplic>"
                                       "<cStat>%2</cStat><xMotivo>%3</xMotivo><dhResp>%4</dhResp><ultNSU>%5</ultNSU>"
                                       "<maxNSU>%6</maxNSU>%7</retDistDFeInt>")
                            .arg(ns, tem ? QStringLiteral("138") : QStringLiteral("137"),
                                 tem ? QStringLiteral("Documento localizado") : QStringLiteral("Nenhum documento localizado"),
                                 Agora())
                            .arg(ultimo, 15, 10, QLatin1Char('0'))
                            .arg(max, 15, 10, QLatin1Char('0'))
                            .arg(tem ? QStringLiteral("<loteDistDFeInt>") + lote + QStringLiteral("</loteDistDFeInt>")
                                     : QString()));
        }
        return QString();
    }
};

// Passing caClientes as the client CA file makes the TLS server require client certificates issued
// under it. An unreadable certificate or key leaves the server invalid and throws.
AutoridadeFake::AutoridadeFake(const CertificadosTeste::Par &servidor, const QString &caClientes)
    : d(std::make_unique<Dados>())
{
    d->caClientes = caClientes;
    d->servidor = std::make_unique<httplib::SSLServer>(QFile::encodeName(servidor.certificado).constData(),
                                                       QFile::encodeName(servidor.chave).constData(),
                                                       QFile::encodeName(caClientes).constData());
    if (!d->servidor->is_valid())
        throw std::runtime_error("SSLServer inválido");
    // One handler serves POST on every path. The request is recorded before any mode or redirect
    // applies, so even failed calls show in Pedidos.
    d->servidor->Post(".*", [this](const httplib::Request &req, httplib::Response &res) {
        const QString soap = QString::fromStdString(req.body);
        const QString dados = DadosMsg(soap);
        // Called before taking the lock below, because GuardaPedido locks trava itself.
        GuardaPedido(d->pedidos, d->trava, req, dados);
        Modo modo;
        int demora;
        QPair<int, QString> redirecionamento;
        {
            QMutexLocker guarda(&d->trava);
            modo = d->modo;
            demora = d->demora;
            redirecionamento = d->redirecionamentos.value(QString::fromStdString(req.path));
        }
        if (redirecionamento.first) {
            res.set_redirect(redirecionamento.second.toStdString(), redirecionamento.first);
            return;
        }
        switch (modo) {
        case Modo::Http500:
            res.status = 500;
            res.set_content("erro interno", "text/plain");
            return;
        case Modo::FaultSoap:
            res.status = 500;
            res.set_content("<soap:Envelope xmlns:soap=\"http://www.w3.org/2003/05/soap-envelope\"><soap:Body>"
                            "<soap:Fault><soap:Code><soap:Value>soap:Receiver</soap:Value></soap:Code><soap:Reason>"
                            "<soap:Text xml:lang=\"pt\">Servico indisponivel</soap:Text></soap:Reason></soap:Fault>"
                            "</soap:Body></soap:Envelope>",
                            "application/soap+xml");
            return;
        case Modo::Malformada:
            // Status stays at the default 200 while the body is an unterminated envelope.
            res.set_content("<soap:Envelope><soap:Body><nfeResultMsg>", "application/soap+xml");
            return;
        case Modo::Demora:
            // After the delay the request is served normally.
            std::this_thread::sleep_for(std::chrono::seconds(demora));
            break;
        case Modo::Normal:
            break;
        }
        // Runs without trava; its helpers lock it themselves as needed.
        const QString resposta = d->Responde(QString::fromStdString(req.path), dados);
        if (resposta.isEmpty()) {
            res.status = 404;
            return;
        }
        res.set_content(resposta.toStdString(), "application/soap+xml; charset=utf-8");
    });
    // Listening starts last, so the handler and all state are in place before any request can
    // arrive.
    Inicia(*d->servidor, d->porta, d->linha);
}

AutoridadeFake::~AutoridadeFake()
{
    // Stops before joining, since listen_after_bind only returns once stopped. The thread uses the
    // server, which d still owns here.
    d->servidor->stop();
    if (d->linha.joinable())
        d->linha.join();
}

QString AutoridadeFake::Url(const QString &servico) const
{
    return QStringLiteral("https://127.0.0.1:%1/%2").arg(d->porta).arg(servico);
}

void AutoridadeFake::DefineModo(Modo modo, int segundosDemora)
{
    // A request already past its locked copy keeps the previous mode.
    QMutexLocker guarda(&d->trava);
    d->modo = modo;
    d->demora = segundosDemora;
}

void AutoridadeFake::ConfiaIntermediaria(const QString &pem)
{
    QMutexLocker guarda(&d->trava);
    // Duplicates are skipped, so repeated calls do not pass the same PEM to xmlsec1 twice.
    if (!d->intermediarias.contains(pem))
        d->intermediarias << pem;
}

void AutoridadeFake::Redireciona(const QString &caminho, const QString &destino, int status)
{
    QMutexLocker guarda(&d->trava);
    // Replaces any earlier redirect for that path, and a status of 0 turns it off.
    d->redirecionamentos.insert(caminho, {status, destino});
}

void AutoridadeFake::SemeiaConsulta(const QString &chave, const QString &cStat, const QString &xMotivo)
{
    QMutexLocker guarda(&d->trava);
    // Replaces any earlier state seeded for the same key.
    d->consultas.insert(chave, {cStat, xMotivo});
}

void AutoridadeFake::DefineMaxNsu(int maxNsu)
{
    QMutexLocker guarda(&d->trava);
    d->maxNsu = maxNsu;
}

void AutoridadeFake::SemeiaDistribuicao(const QString &servico, qint64 nsu, const QString &schema,
                                        const QByteArray &documento)
{
    // Base64 output is ASCII, so reading it as Latin-1 loses nothing.
    SemeiaDocZip(servico, nsu, schema, QString::fromLatin1(GZip(documento).toBase64()));
}

void AutoridadeFake::SemeiaDocZip(const QString &servico, qint64 nsu, const QString &schema, const QString &conteudo)
{
    QMutexLocker guarda(&d->trava);
    // servico is the name without "/", and a repeated NSU replaces the earlier document.
    d->distribuicao[servico].insert(nsu, {schema, conteudo});
}

QList<PedidoRecebido> AutoridadeFake::Pedidos() const
{
    QMutexLocker guarda(&d->trava);
    // Returns a copy, so the caller can read it while the server keeps appending.
    return d->pedidos;
}

QStringList AutoridadeFake::Erros() const
{
    QMutexLocker guarda(&d->trava);
    return d->erros;
}

struct ServicoHttpFake::Dados {
    // Held by value, unlike the authority's server, because it needs no constructor arguments that
    // can fail.
    httplib::Server servidor;
    std::thread linha;
    int porta = 0;
    mutable QMutex trava;
    struct Resposta {
        int status;
        QString corpo, tipo;
    };
    QMap<QString, Resposta> respostas;
    QList<PedidoRecebido> pedidos;
};

ServicoHttpFake::ServicoHttpFake() : d(std::make_unique<Dados>())
{
    // GET and POST share this handler. req.path excludes the query, so answers are matched on the
    // bare path. Recording happens before the lock because GuardaPedido takes it too.
    auto atende = [this](const httplib::Request &req, httplib::Response &res) {
        GuardaPedido(d->pedidos, d->trava, req, QString());
        QMutexLocker guarda(&d->trava);
        const auto it = d->respostas.constFind(QString::fromStdString(req.path));
        if (it == d->respostas.constEnd()) {
            res.status = 404;
            return;
        }
        res.status = it->status;
        res.set_content(it->corpo.toStdString(), it->tipo.toStdString());
    };
    d->servidor.Get(".*", atende);
    d->servidor.Post(".*", atende);
    Inicia(d->servidor, d->porta, d->linha);
}

ServicoHttpFake::~ServicoHttpFake()
{
    d->servidor.stop();
    if (d->linha.joinable())
        d->linha.join();
}

QString ServicoHttpFake::Url(const QString &caminho) const
{
    // With the default empty caminho the URL ends in "/".
    return QStringLiteral("http://127.0.0.1:%1/%2").arg(d->porta).arg(caminho);
}

void ServicoHttpFake::Responde(const QString &caminho, int status, const QString &corpo, const QString &tipo)
{
    QMutexLocker guarda(&d->trava);
    // A later answer for the same path replaces the earlier one, including for requests that
    // arrive afterwards.
    d->respostas.insert(caminho, {status, corpo, tipo});
}

QList<PedidoRecebido> ServicoHttpFake::Pedidos() const
{
    QMutexLocker guarda(&d->trava);
    return d->pedidos;
}

namespace {

// Reads the whole HTTP request (headers and a body of Content-Length), so that closing afterwards leaves nothing
// unread: a close with unread data would reset the connection instead of ending it cleanly.
void LePedidoInteiro(SSL *ssl)
{
    std::string pedido;
    char bloco[4096];
    for (;;) {
        // Completeness is checked before each read, so no read blocks once the full request is in.
        // For example, headers ending at offset 100 with Content-Length 20 need 124 bytes.
        const size_t fimCabecalhos = pedido.find("\r\n\r\n");
        if (fimCabecalhos != std::string::npos) {
            const QRegularExpressionMatch m =
                QRegularExpression(QStringLiteral("content-length:\\s*(\\d+)"), QRegularExpression::CaseInsensitiveOption)
                    .match(QString::fromStdString(pedido.substr(0, fimCabecalhos)));
            // A request without Content-Length counts as complete right after its headers.
            const size_t corpo = m.hasMatch() ? m.captured(1).toULongLong() : 0;
            if (pedido.size() >= fimCabecalhos + 4 + corpo)
                return;
        }
        const int lidos = SSL_read(ssl, bloco, sizeof bloco);
        // Zero or less means the peer closed or TLS failed; the caller then closes anyway.
        if (lidos <= 0)
            return;
        pedido.append(bloco, size_t(lidos));
    }
}

} // namespace

struct ServidorMudo::Dados {
    // The unique_ptr frees the context with SSL_CTX_free when Dados is destroyed, including when
    // the constructor throws.
    std::unique_ptr<SSL_CTX, decltype(&SSL_CTX_free)> contexto{nullptr, &SSL_CTX_free};
    int escuta = -1;
    int porta = 0;
    // Read by the accept thread each loop; set only by the destructor.
    std::atomic<bool> parar{false};
    // Counts accepted TCP connections, including those whose handshake fails.
    std::atomic<int> conexoes{0};
    std::thread linha;
};

ServidorMudo::ServidorMudo(const CertificadosTeste::Par &servidor) : d(std::make_unique<Dados>())
{
    d->contexto.reset(SSL_CTX_new(TLS_server_method()));
    if (!d->contexto ||
        SSL_CTX_use_certificate_file(d->contexto.get(), QFile::encodeName(servidor.certificado).constData(),
                                     SSL_FILETYPE_PEM) != 1 ||
        SSL_CTX_use_PrivateKey_file(d->contexto.get(), QFile::encodeName(servidor.chave).constData(),
                                    SSL_FILETYPE_PEM) != 1)
        throw std::runtime_error("ServidorMudo: certificado");
    d->escuta = ::socket(AF_INET, SOCK_STREAM, 0);
    // The zeroed sin_port asks the system for a free port, which getsockname reads back after
    // bind.
    sockaddr_in endereco{};
    endereco.sin_family = AF_INET;
    endereco.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t tamanho = sizeof endereco;
    if (d->escuta < 0 || ::bind(d->escuta, reinterpret_cast<sockaddr *>(&endereco), sizeof endereco) != 0 ||
        ::listen(d->escuta, 8) != 0 ||
        ::getsockname(d->escuta, reinterpret_cast<sockaddr *>(&endereco), &tamanho) != 0)
        throw std::runtime_error("ServidorMudo: socket");
    d->porta = ntohs(endereco.sin_port);
    // The thread keeps a raw pointer to Dados, valid because the destructor joins before d is
    // freed.
    d->linha = std::thread([dados = d.get()] {
        while (!dados->parar) {
            pollfd espera{dados->escuta, POLLIN, 0};
            // The 50 ms timeout lets the loop notice parar soon after the destructor sets it.
            if (::poll(&espera, 1, 50) <= 0)
                continue;
            const int conexao = ::accept(dados->escuta, nullptr, nullptr);
            if (conexao < 0)
                continue;
            ++dados->conexoes;
            SSL *ssl = SSL_new(dados->contexto.get());
            SSL_set_fd(ssl, conexao);
            // Only after a successful handshake is the request read and close_notify sent. Either
            // way the connection closes without any HTTP reply.
            if (SSL_accept(ssl) == 1) {
                LePedidoInteiro(ssl);
                SSL_shutdown(ssl);
            }
            SSL_free(ssl);
            ::close(conexao);
        }
    });
}

ServidorMudo::~ServidorMudo()
{
    // Joins before closing the listening socket, so the thread never polls a closed descriptor.
    d->parar = true;
    if (d->linha.joinable())
        d->linha.join();
    if (d->escuta >= 0)
        ::close(d->escuta);
}

QString ServidorMudo::Url(const QString &caminho) const
{
    return QStringLiteral("https://127.0.0.1:%1/%2").arg(d->porta).arg(caminho);
}

int ServidorMudo::Conexoes() const
{
    // Atomic read without a lock; it may lag a connection being accepted at that moment.
    return d->conexoes;
}

} // namespace ombrexa::teste
