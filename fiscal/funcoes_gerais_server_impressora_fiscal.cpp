// The fiscal printer's control file (serial number, grand total and the regime's MD5 code) checked against the
// printer's record before a cash register prints, and rebuilt from the database when the printer was restarted or
// a line is missing.

#include "app/aplicacao.h"
#include "data/consulta_conexao.h"
#include "data/dm_funcoes_gerais_server.h"
#include "data/mensagem_callback.h"
#include "data/ponte_dll.h"
#include "fiscal/regras_funcoes_gerais_server.h"
#include "platform/core/exception.h"
#include "platform/core/padrao_numerico.h"
#include "platform/db/client_dataset.h"
#include "util/cp1252.h"
#include "util/datas.h"
#include "util/texto.h"

#include <QFile>
#include <QRegularExpression>
#include <QSaveFile>
#include <cmath>

namespace ombrexa {

namespace {

// Shown when the cashier's folder, the printer serial or the grand total is missing; a grand total
// of 0 counts as missing.
const QString kAvisoCampos = QStringLiteral(
    "Verifique se os seguintes campos estão preenchidos no cadastro da sua impressora fiscal:\r<Número de Série>, "
    "<Valor do grande total>, ou <Pasta do arq.criptografado  da impr.fiscal-com \"\\\" no final.> \r do cadastro "
    "do seu caixa! ");
const QString kErro2417 = QStringLiteral(
    "[Erro 2417] Arquivo de controle com o nro. de série da impressora criptografado: [%1] \rnão foi encontrado no "
    "diretório onde está o seu Aplicativo!\rEntre em contato com o RC Vorn para obtê-lo,\re cole-o no diretório "
    "onde está o seu Aplicativo!\rÉ necessário ter esta informação para impressão do cupom.");
// Arguments: the file, the serial deciphered from it (empty when it could not be deciphered), the
// printer's serial, then the file twice more.
const QString kErro2526 = QStringLiteral(
    "[Erro 2526] Série criptografada, lida do arquivo [%1] Série = [%2] \r\nnão é igual à série da impressora "
    "fiscal que está sendo usada: [%3] \r\nConteúdo do arquivo [%4] não está de acordo \r\ncom as informações da "
    "impressora fiscal que está sendo utilizada agora! \rÉ necessário ter coerência entre as informações do "
    "arquivo [%5]e a sua impressora fiscal.");
// Arguments: the file, the deciphered grand total, the 18-digit total built from the printer
// record, then the file twice more.
const QString kErro2420 = QStringLiteral(
    "[Erro 2420] Valor da Grande Total (GT) criptografado, lido do arquivo [%1]  Valor = [%2] \rnão é igual ao "
    "valor da venda bruta da impressora fiscal que está sendo usada: [%3] \rConteúdo do arquivo [%4] não está de "
    "acordo \rcom as informações da impressora fiscal que está sendo utilizada agora! \rÉ necessário ter coerência "
    "entre as informações do arquivo [%5]  e a sua impressora fiscal.");
// Shown when the latest Z reduction falls on the processing day.
const QString kReducaoZHoje = QStringLiteral(
    "Redução Z já foi emitida para o dia de hoje! Não será mais possível gerar novos DAV´s ou Pré-vendas!");
// Arguments: the MD5 read from the file, the file, the application's MD5 and the annex file name;
// both MD5 values are cut to 32 characters.
const QString kErro2625 = QStringLiteral(
    "[Erro 2625] Número do MD5 \r\n [%1], \r\n            lido do arquivo \r\n [%2]   \r\n            não é igual "
    "ao nro. do MD5 \r\n [%3] \r\n            gerado para o arquivo do Anexo X: \r\n [%4] \r\n            Conteúdo "
    "dos 2 arquivos não está conforme! ");

// Folder (given with its trailing separator, Windows style accepted) + "Imp_" + the serial's last four characters.
QString NomeArquivoControle(const QString &pasta, const QString &serie)
{
    // Nothing is inserted between folder and name, so the folder must end with a separator.
    // "C:\ECF\" with serial "ABC123456789" gives "C:/ECF/Imp_6789.txt".
    return QString(pasta).replace(QLatin1Char('\\'), QLatin1Char('/')) + QStringLiteral("Imp_") + serie.right(4) +
           QStringLiteral(".txt");
}

// The grand total in cents, 18 digits with zeros in front.
QString GrandeTotal18(double valor)
{
    // Removing the point turns the two-decimal text into cents, so 1234.5 becomes "1234.50" and
    // then "123450" before padding.
    QString texto = AplicaPadraoNumerico(valor, QStringLiteral("0.00"));
    texto.remove(QLatin1Char('.'));
    return FormataCampo(texto, QStringLiteral("N"), 18);
}

// Gross sales travel as text in the process's number format (decimal comma, up to 15 significant digits).
QString TextoValor(double valor)
{
    // 1234.5 becomes "1234,5". ValorDeTexto reads it back.
    return QString::number(valor, 'g', 15).replace(QLatin1Char('.'), QLatin1Char(','));
}

double ValorDeTexto(const QString &texto)
{
    bool ok = false;
    // Both a comma and a point are accepted as the decimal sign. Empty text fails and raises
    // EConvertError, and RetornaDadosUltimaRedZKestor gives empty text for a null gross sale.
    const double v = QString(texto).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
    if (!ok)
        throw EConvertError(QStringLiteral("'%1' is not a valid floating point value").arg(texto));
    return v;
}

int InteiroDeTexto(const QString &texto)
{
    bool ok = false;
    // Spaces around the number are ignored; anything else that is not an integer raises
    // EConvertError.
    const int v = texto.trimmed().toInt(&ok);
    if (!ok)
        throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(texto));
    return v;
}

QStringList LeLinhas(const QString &arquivo)
{
    // The whole file is read as CP1252. A file that cannot be opened raises EInOutError, and an
    // empty file gives no lines.
    QFile f(arquivo);
    if (!f.open(QIODevice::ReadOnly))
        throw EInOutError(QStringLiteral("Não foi possível abrir o arquivo [%1]: %2").arg(arquivo, f.errorString()));
    const QString texto = DecodificaCp1252(f.readAll());
    if (texto.isEmpty())
        return {};
    // "\r\n" comes first in the pattern, so a Windows line end is one break and not two.
    static const QRegularExpression quebra(QStringLiteral("\r\n|\r|\n"));
    QStringList linhas = texto.split(quebra);
    // A final line end does not add an empty last line, so counting lines matches what
    // AtualizaVendaBrutaEcf writes.
    if (linhas.last().isEmpty())
        linhas.removeLast();
    return linhas;
}

// Enciphered lines are compared after deciphering (the cipher is randomised, so two encipherings of one serial
// differ); a line that cannot be deciphered is no valid line.
bool Decifra(const QString &linha, QString &claro)
{
    // An empty line fails without reaching DeCript and leaves claro as it was.
    if (linha.isEmpty())
        return false;
    try {
        claro = DeCript(linha);
        return true;
    } catch (const Exception &) {
        // claro is cleared so the warning shows an empty value rather than leftover text.
        claro.clear();
        return false;
    }
}

void Avisa(TMessageCallback *cb, const QString &mensagem)
{
    // Without a callback, the warning is dropped silently.
    if (cb)
        cb->Texto(QStringLiteral("mtWarning#$#") + mensagem);
}

} // namespace

// Finds the latest Z reduction of the printer for the logged-in company and branch. It returns
// that day's counters and gross sales as text. With no reduction, the counters stay "0" and the
// date is formatted from 0.
void TRegrasFuncoesGeraisServer::RetornaDadosUltimaRedZKestor(TdmFuncoesGeraisServer &dm, const QString &Pimpressora,
                                                              QString &PDataReducao,
                                                              QString &PUltimaContadorReducaoZ,
                                                              QString &PUltimaContadorCOO,
                                                              QString &PUltimaContadorCRO, QString &PUltimaVendaBruta)
{
    TAplicacao *apl = dm.Aplicacao();
    // The "0" defaults let InteiroDeTexto read the counters of a printer that never had a
    // reduction.
    PUltimaContadorReducaoZ = PUltimaContadorCOO = PUltimaContadorCRO = PUltimaVendaBruta = QStringLiteral("0");
    const QVariantList chave{apl->Empresa(), apl->Revenda(), Pimpressora};
    TDateTime data = 0;
    {
        auto cds = AbreConsultaConexao(QStringLiteral("select max(DTA_REDUCAO) DATA_REDZ from FAT_IMP_FISCAL_REDUCAOZ "
                                                      "where EMPRESA = ? and REVENDA = ? and IMPRESSORA = ?"),
                                       chave);
        // A null max, the answer when no reduction row exists, leaves data at 0, so the second
        // query is skipped.
        if (!cds->IsEmpty() && !cds->Fields(0)->IsNull())
            data = ToDateTime(cds->Fields(0)->AsDateTime());
    }
    if (data > 0) {
        auto cds = AbreConsultaConexao(QStringLiteral("select NUM_COO, CREDUCOES_Z, NUM_CRO, VENDA_BRUTA from "
                                                      "FAT_IMP_FISCAL_REDUCAOZ where EMPRESA = ? and REVENDA = ? and "
                                                      "IMPRESSORA = ? and DTA_REDUCAO = ?"),
                                       chave + QVariantList{DateOf(data)});
        if (!cds->IsEmpty()) {
            PUltimaContadorReducaoZ = cds->FieldByName(QStringLiteral("CREDUCOES_Z"))->AsString();
            PUltimaContadorCOO = cds->FieldByName(QStringLiteral("NUM_COO"))->AsString();
            PUltimaContadorCRO = cds->FieldByName(QStringLiteral("NUM_CRO"))->AsString();
            const TField *venda = cds->FieldByName(QStringLiteral("VENDA_BRUTA"));
            // A null gross sale gives empty text, not "0".
            PUltimaVendaBruta = venda->IsNull() ? QString() : TextoValor(venda->AsFloat());
        }
    }
    PDataReducao = TextoDataHora(data);
}

// Allows a rebuild in two cases. The first is a value check ("V") while the printer's CRO is ahead
// of the last reduction's, e.g. printer 5 against 4. The second needs empty content plus the Z
// counter, CRO and gross sales all equal to the last reduction's. A serial check with a CRO ahead
// can only pass through the second case.
bool TRegrasFuncoesGeraisServer::PodeRecomporArquivoEcfSC(TdmFuncoesGeraisServer &dm, int PContadorReducaoZ,
                                                          int PContadorCRO, double PVendaBruta,
                                                          const QString &PConteudo, const QString &PSerieOuValor,
                                                          const QString &PImpressora)
{
    QString data, reducaoZ, coo, cro, vendaBruta;
    RetornaDadosUltimaRedZKestor(dm, PImpressora, data, reducaoZ, coo, cro, vendaBruta);
    // A restart since the last Z reduction leaves the printer's values ahead of the file's: they are rebuilt.
    if (PContadorCRO > InteiroDeTexto(cro) && PSerieOuValor == QLatin1String("V"))
        return true;
    // Content that was read but is wrong, with no restart behind it, is never rebuilt.
    if (!PConteudo.isEmpty())
        return false;
    // Gross sales are compared as doubles for exact equality with the value parsed from the
    // reduction's text.
    return PContadorReducaoZ == InteiroDeTexto(reducaoZ) && PContadorCRO == InteiroDeTexto(cro) &&
           PVendaBruta == ValorDeTexto(vendaBruta);
}

// Rewrites the control file in place. It enciphers the serial into the first line only when that
// line is missing or empty, enciphers the 18-digit grand total into the second, and writes the
// application's MD5 in clear into the third. Later lines are kept. LeLinhas throws when the file
// cannot be opened, so the file must already exist.
void TRegrasFuncoesGeraisServer::AtualizaVendaBrutaEcf(TdmFuncoesGeraisServer &dm, const QString &PPastaArqCriptECF,
                                                       const QString &PSerieECF, double PGrandeTotal)
{
    const QString arquivo = NomeArquivoControle(PPastaArqCriptECF, PSerieECF);
    QStringList linhas = LeLinhas(arquivo);
    // Replaces a line that exists and appends otherwise. Because the calls go in the order 0, 1,
    // 2, each append lands at the intended index.
    auto define = [&linhas](int i, const QString &valor) {
        if (i < linhas.size())
            linhas[i] = valor;
        else
            linhas.append(valor);
    };
    // A non-empty first line is kept as it is, even if it does not decipher to this serial.
    if (linhas.isEmpty() || linhas.first().isEmpty())
        define(0, Cript(PSerieECF));
    define(1, Cript(GrandeTotal18(PGrandeTotal)));
    define(2, dm.Aplicacao()->sPbCodigoMD5());
    // Written beside the old file and renamed over it, so a failed write keeps the old file.
    QSaveFile saida(arquivo);
    // Each line is encoded as CP1252 and ended with CRLF, the breaks LeLinhas splits on.
    QByteArray bytes;
    for (const QString &linha : linhas)
        bytes += CodificaCp1252(linha) + "\r\n";
    // A failed open, a short write or a failed commit all raise EInOutError.
    if (!saida.open(QIODevice::WriteOnly) || saida.write(bytes) != bytes.size() || !saida.commit())
        throw EInOutError(QStringLiteral("Não foi possível gravar o arquivo [%1]: %2").arg(arquivo, saida.errorString()));
}

// Checks in order: the cashier's printer record, the required fields, the file's presence, the
// serial line, the grand-total line, a Z reduction on the processing day, and, under PAF-ECF, the
// MD5 line. The first failed check posts its warning and returns false. A mismatch that
// PodeRecomporArquivoEcfSC allows instead rewrites the file and returns true without running the
// later checks. An unknown cashier returns false with no warning.
bool TRegrasFuncoesGeraisServer::ImpressoraFiscalOK(TdmFuncoesGeraisServer &dm, const QString &PCaixa,
                                                    TMessageCallback *cbPfMensagem)
{
    TAplicacao *apl = dm.Aplicacao();
    auto cds = AbreConsultaConexao(
        QStringLiteral("select C.PASTA_ARQ_CRIPTOGRF_ECF, coalesce(I.VAL_GRANDE_TOTAL_ECF, 0) VAL_GRANDE_TOTAL_ECF, "
                       "I.NUMERO_SERIE, I.CREDUCOES_Z, I.NUM_CRO, I.VENDA_BRUTA, I.IMPRESSORA from FIN_CAIXA C inner "
                       "join FAT_IMPRESSORA_FISCAL I on I.EMPRESA = C.EMPRESA and I.REVENDA = C.REVENDA and "
                       "I.IMPRESSORA = C.IMPRESSORA where C.EMPRESA = ? and C.REVENDA = ? and C.CAIXA = ?"),
        {apl->Empresa(), apl->Revenda(), PCaixa});
    if (cds->IsEmpty())
        return false;
    const QString pasta = cds->FieldByName(QStringLiteral("PASTA_ARQ_CRIPTOGRF_ECF"))->AsString();
    const double grandeTotal = cds->FieldByName(QStringLiteral("VAL_GRANDE_TOTAL_ECF"))->AsFloat();
    const QString serie = cds->FieldByName(QStringLiteral("NUMERO_SERIE"))->AsString();
    const int reducoesZ = cds->FieldByName(QStringLiteral("CREDUCOES_Z"))->AsInteger();
    const int cro = cds->FieldByName(QStringLiteral("NUM_CRO"))->AsInteger();
    const double vendaBruta = cds->FieldByName(QStringLiteral("VENDA_BRUTA"))->AsFloat();
    const QString impressora = cds->FieldByName(QStringLiteral("IMPRESSORA"))->AsString();
    // The query is released before the file work and the further queries begin.
    cds.reset();

    if (pasta.isEmpty() || serie.isEmpty() || grandeTotal == 0) {
        Avisa(cbPfMensagem, kAvisoCampos);
        return false;
    }
    const QString arquivo = NomeArquivoControle(pasta, serie);
    if (!QFile::exists(arquivo)) {
        Avisa(cbPfMensagem, kErro2417.arg(arquivo));
        return false;
    }
    // Lines the file lacks read as empty through value(), so a short file fails the checks instead
    // of raising.
    const QStringList linhas = LeLinhas(arquivo);
    // Passes the printer record's counters and gross sales to the rebuild test. On a yes, it
    // rewrites the file with the record's grand total.
    const auto recompoe = [&](const QString &conteudo, const QString &serieOuValor) {
        if (!PodeRecomporArquivoEcfSC(dm, reducoesZ, cro, vendaBruta, conteudo, serieOuValor, impressora))
            return false;
        AtualizaVendaBrutaEcf(dm, pasta, serie, grandeTotal);
        return true;
    };

    const QString linha1 = linhas.value(0);
    QString serieArquivo;
    // Only an empty first line may be rebuilt, and as a serial check ("S") with empty content it
    // needs the counters to equal the last reduction's. A line holding another serial, or one that
    // does not decipher, always warns.
    if (!Decifra(linha1, serieArquivo) || serieArquivo != serie) {
        if (linha1.isEmpty() && recompoe(QString(), QStringLiteral("S")))
            return true;
        Avisa(cbPfMensagem, kErro2526.arg(arquivo, serieArquivo, serie, arquivo, arquivo));
        return false;
    }

    const QString linha2 = linhas.value(1);
    // The deciphered line is compared with the same 18-digit text AtualizaVendaBrutaEcf enciphers.
    const QString total = GrandeTotal18(grandeTotal);
    QString totalArquivo;
    const bool decifrado = Decifra(linha2, totalArquivo);
    if (!decifrado || totalArquivo != total) {
        // An undecipherable line goes on as read, so it never passes for an empty one.
        if (recompoe(decifrado ? totalArquivo : linha2, QStringLiteral("V")))
            return true;
        Avisa(cbPfMensagem, kErro2420.arg(arquivo, totalArquivo, total, arquivo, arquivo));
        return false;
    }

    QString dataReducao, z, coo, ultimoCro, venda;
    RetornaDadosUltimaRedZKestor(dm, impressora, dataReducao, z, coo, ultimoCro, venda);
    // Only the day parts are compared, so a reduction at any hour of the processing day blocks
    // printing.
    if (std::floor(DataHoraDeTexto(dataReducao)) == std::floor(apl->DataProcessamento())) {
        Avisa(cbPfMensagem, kReducaoZHoje);
        return false;
    }

    // The MD5 line is checked only when PAF-ECF is in use. A non-empty third line can only be
    // rebuilt through the CRO-ahead case, since its content is passed on as read.
    const QString md5Arquivo = linhas.value(2).left(32);
    const QString md5 = apl->sPbCodigoMD5().left(32);
    if (md5Arquivo != md5 && apl->UsaPAFECF()) {
        if (recompoe(linhas.value(2), QStringLiteral("V")))
            return true;
        Avisa(cbPfMensagem, kErro2625.arg(md5Arquivo, arquivo, md5, QStringLiteral("ArqDadosDesenv_AnexoX.txt")));
        return false;
    }
    // Every check passed, and the file was left unchanged.
    return true;
}

} // namespace ombrexa
