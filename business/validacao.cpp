/*
 * Validates and reshapes values typed on the business screens; the functions do not call one
 * another except the CEP pair, which share the kFaixas table through FaixaDoEstado. The chassis,
 * dealer-number and SQL-date functions read the brand, brand type or database name from
 * Aplicacao(), and use an empty string when it is null. ExtraiDigito7DoNumeroDN removes the
 * leading 7 or 8 that IncluiDigito7NoNumeroDN adds. Failures come back as codes or message text,
 * except in the two integer and date conversions, which raise EConvertError.
 */
#include "business/validacao.h"

#include "app/aplicacao.h"
#include "data/dm_funcoes_gerais.h"
#include "platform/core/dialogos.h"
#include "platform/core/exception.h"
#include "util/datas.h"
#include "util/formatacao.h"
#include "util/texto.h"

#include <QDate>
#include <QProcess>

namespace ombrexa {

namespace {

// One state's CEP ranges: faixas holds up to two inclusive pairs of three-digit prefixes, and
// texto holds the same ranges as shown to the user.
struct TFaixaCEP {
    const char *uf;
    int faixas[2][2];
    const char *texto;
};

// Ranges by the first three digits of the eight-digit CEP; a second range of {0, -1} is absent.
const TFaixaCEP kFaixas[] = {
    {"SP", {{10, 199}, {0, -1}}, "01000-000 a 19999-999"},
    {"RJ", {{200, 289}, {0, -1}}, "20000-000 a 28999-999"},
    {"ES", {{290, 299}, {0, -1}}, "29000-000 a 29999-999"},
    {"MG", {{300, 399}, {0, -1}}, "30000-000 a 39999-999"},
    {"BA", {{400, 489}, {0, -1}}, "40000-000 a 48999-999"},
    {"SE", {{490, 499}, {0, -1}}, "49000-000 a 49999-999"},
    {"PE", {{500, 569}, {0, -1}}, "50000-000 a 56999-999"},
    {"AL", {{570, 579}, {0, -1}}, "57000-000 a 57999-999"},
    {"PB", {{580, 589}, {0, -1}}, "58000-000 a 58999-999"},
    {"RN", {{590, 599}, {0, -1}}, "59000-000 a 59999-999"},
    {"CE", {{600, 639}, {0, -1}}, "60000-000 a 63999-999"},
    {"PI", {{640, 649}, {0, -1}}, "64000-000 a 64999-999"},
    {"MA", {{650, 659}, {0, -1}}, "65000-000 a 65999-999"},
    {"PA", {{660, 688}, {0, -1}}, "66000-000 a 68899-999"},
    {"AP", {{689, 689}, {0, -1}}, "68900-000 a 68999-999"},
    {"AM", {{690, 692}, {694, 698}}, "69000-000 a 69299-999 e 69400-000 a 69899-999"},
    {"RR", {{693, 693}, {0, -1}}, "69300-000 a 69399-999"},
    {"AC", {{699, 699}, {0, -1}}, "69900-000 a 69999-999"},
    {"DF", {{700, 727}, {730, 736}}, "70000-000 a 72799-999 e 73000-000 a 73699-999"},
    {"GO", {{728, 729}, {737, 767}}, "72800-000 a 72999-999 e 73700-000 a 76799-999"},
    {"RO", {{768, 769}, {0, -1}}, "76800-000 a 76999-999"},
    {"TO", {{770, 779}, {0, -1}}, "77000-000 a 77999-999"},
    {"MT", {{780, 788}, {0, -1}}, "78000-000 a 78899-999"},
    {"MS", {{790, 799}, {0, -1}}, "79000-000 a 79999-999"},
    {"PR", {{800, 879}, {0, -1}}, "80000-000 a 87999-999"},
    {"SC", {{880, 899}, {0, -1}}, "88000-000 a 89999-999"},
    {"RS", {{900, 999}, {0, -1}}, "90000-000 a 99999-999"},
};

// Linear search by exact, case-sensitive state code; any code missing from the table gives
// nullptr, which both callers treat as failure.
const TFaixaCEP *FaixaDoEstado(const QString &uf)
{
    for (const TFaixaCEP &f : kFaixas)
        if (uf == QLatin1String(f.uf))
            return &f;
    return nullptr;
}

// Each character of a chassis is looked up in this string, and one hit is enough to refuse it.
const QString kRecusadosChassi = QStringLiteral("!@#$%\"&¨*()<>,.;:] }[{?/°ª=§´`^~+-_|");

// Takes the text by value, so the caller's string is untouched; every occurrence of c goes, not
// only the first.
QString Remove(QString texto, QChar c)
{
    texto.remove(c);
    return texto;
}

} // namespace

int ChassiValido(const QString &chassi)
{
    // With no application object the type is empty, so the length and character tests run.
    const QString tipo = Aplicacao() ? Aplicacao()->TipoMarca() : QString();
    if (tipo == QLatin1String("Q") || tipo == QLatin1String("T"))
        return 0;
    // Length is tested before characters, so a short chassis that also holds refused characters
    // answers 2, not 3.
    if (chassi.size() != 17)
        return 2;
    for (const QChar c : chassi)
        if (kRecusadosChassi.contains(c))
            return 3;
    return 0;
}

bool ChecaCEP(int pfCep, const QString &pfEstado)
{
    // 1000000 is 01000-000, the lowest CEP in the table, so smaller numbers fail even for "EX".
    if (pfCep < 1000000)
        return false;
    if (pfEstado == QLatin1String("EX"))
        return true;
    const TFaixaCEP *f = FaixaDoEstado(pfEstado);
    if (!f)
        return false;
    // Pads to eight digits before taking the prefix because the integer has lost its leading zero:
    // 1310100 becomes "01310100", prefix 13, inside SP's 10 to 199. The {0, -1} slot matches
    // nothing, as no value is both at least 0 and at most -1.
    const int prefixo = QStringLiteral("%1").arg(pfCep, 8, 10, QLatin1Char('0')).left(3).toInt();
    for (const auto &faixa : f->faixas)
        if (prefixo >= faixa[0] && prefixo <= faixa[1])
            return true;
    return false;
}

QString FaixaCEPValidos(const QString &pfEstado)
{
    // A foreign address has no range to show, so the answer is empty rather than the
    // undefined-range text.
    if (pfEstado == QLatin1String("EX"))
        return QString();
    const TFaixaCEP *f = FaixaDoEstado(pfEstado);
    return f ? QString::fromLatin1(f->texto) : QStringLiteral("Intervalo não definido");
}

QString ValidarNumeroDN(const QString &sNumeroDN, const QString &sDigitoDN, const QString &sMarca,
                        bool bExibeMensagem, const QString &sMsg)
{
    QString resultado;
    const QString marca = ConverteMaiusculas(sMarca);
    // LEAP never requires the digit; it is forced to present in its branch below.
    bool digitoPresente = !sDigitoDN.isEmpty();
    // Each failure appends a line feed, the rule's text and the caller's suffix; an empty FIAT
    // number thus yields two lines, the start-digit rule and "Código DN".
    const auto falha = [&](const QString &linha) { resultado += QLatin1Char('\n') + linha + sMsg; };
    if (marca == QLatin1String("FIAT")) {
        if (!sNumeroDN.startsWith(QLatin1Char('9')))
            falha(QStringLiteral("    Código DN deve começar com dígito 9. "));
    } else if (marca == QLatin1String("JEEP") || marca == QLatin1String("CHRY")) {
        if (!sNumeroDN.startsWith(QLatin1Char('7')))
            falha(QStringLiteral("    Código DN deve começar com dígito 7. "));
    } else if (marca == QLatin1String("LEAP")) {
        if (!sNumeroDN.startsWith(QLatin1Char('8')))
            falha(QStringLiteral("    Código DN deve começar com dígito 8. "));
        digitoPresente = true;
    } else if (marca == QLatin1String("PEUG")) {
        if (!sNumeroDN.endsWith(QLatin1Char('P')))
            falha(QStringLiteral("    Código DN SINCOM deve terminar com a letra \"P\". "));
    } else if (marca == QLatin1String("CITR")) {
        if (!sNumeroDN.endsWith(QLatin1Char('C')))
            falha(QStringLiteral("    Código DN SINCOM deve terminar com a letra \"C\". "));
    }
    if (sNumeroDN.isEmpty())
        falha(QStringLiteral("    Código DN "));
    if (!digitoPresente)
        falha(QStringLiteral("    Digito DN "));
    // The dialog test mixes the brand passed in with the application's current brand: a FIAT or
    // CITR failure is shown only when EhMarcaLeap accepts the current brand, yet the text is
    // returned in every case.
    const QString atual = Aplicacao() ? Aplicacao()->Marca() : QString();
    const bool marcaAvisa = marca == QLatin1String("JEEP") || marca == QLatin1String("CHRY") ||
                            marca == QLatin1String("PEUG") || EhMarcaLeap(atual, true);
    if (bExibeMensagem && !resultado.isEmpty() && marcaAvisa)
        Dialogos().Mensagem(QString(), QStringLiteral("Informações Obrigatórias no Módulo: ") + resultado,
                            TMsgDlgType::mtWarning, mbOK, mbOK);
    return resultado;
}

QString FormataNumeroDN(const QString &sPvNumeroDN, const QString & /*sPvDigitoDN*/, bool bFormata)
{
    // The brand is the application's, not a parameter, so the same input is padded or not
    // depending on the installation; "123" becomes "000123", and six or more characters pass
    // unchanged.
    const QString marca = Aplicacao() ? Aplicacao()->Marca() : QString();
    const bool formata = marca == QLatin1String("JEEP") || marca == QLatin1String("LEAP") ||
                         marca == QLatin1String("FIAT") || marca == QLatin1String("CHRY");
    if (formata && bFormata && sPvNumeroDN.size() < 6)
        return sPvNumeroDN.rightJustified(6, QLatin1Char('0'));
    return sPvNumeroDN;
}

QString ExtraiDigito7DoNumeroDN(const QString &sPfNumeroDN)
{
    QString numero = sPfNumeroDN.trimmed();
    if (numero.isEmpty())
        return numero;
    bool ok = false;
    // The round trip through an integer drops blanks and leading zeros before the first digit is
    // tested: " 0071234 " gives 71234, then "1234".
    const qlonglong valor = numero.toLongLong(&ok);
    if (!ok)
        throw EConvertError(QStringLiteral("'%1' não é um número inteiro válido.").arg(numero));
    numero = QString::number(valor);
    // Any number starting with 7 or 8 loses that digit, whichever table it came from.
    if (numero.startsWith(QLatin1Char('7')) || numero.startsWith(QLatin1Char('8')))
        numero.remove(0, 1);
    return numero;
}

QString IncluiDigito7NoNumeroDN(const QString &sPfNumeroDN, const QString &sPfTabela)
{
    const QString numero = sPfNumeroDN.trimmed();
    // Table names are compared exactly; any other table gets the trimmed number back with no digit
    // added.
    if (sPfTabela == QLatin1String("CHR_PARAMETROS"))
        return QLatin1Char('7') + numero;
    if (sPfTabela == QLatin1String("LEAPMOTOR"))
        return QLatin1Char('8') + numero;
    return numero;
}

QString FormataCNPJCPF(const QString &sPfCNPJCPF)
{
    // Emptiness is judged on the trimmed text, but the padding below works on the text as given.
    if (sPfCNPJCPF.trimmed().isEmpty())
        return QString();
    // Worked CNPJ: "12345678000199" pads to "012345678000199" and becomes "012.345.678/0001-99";
    // each insert position counts the separators already added.
    if (sPfCNPJCPF.size() > 11) {
        // Padded, never cut: an already formatted CNPJ (18 characters) comes back whole.
        QString cnpj = sPfCNPJCPF.rightJustified(15, QLatin1Char('0'));
        if (cnpj.contains(QLatin1Char('.')))
            return cnpj;
        cnpj.insert(3, QLatin1Char('.'));
        cnpj.insert(7, QLatin1Char('.'));
        cnpj.insert(11, QLatin1Char('/'));
        cnpj.insert(16, QLatin1Char('-'));
        return cnpj;
    }
    // Worked CPF: "12345678901" becomes "123.456.789-01"; shorter input is zero-padded to eleven
    // first.
    QString cpf = sPfCNPJCPF.rightJustified(11, QLatin1Char('0'));
    cpf.insert(3, QLatin1Char('.'));
    cpf.insert(7, QLatin1Char('.'));
    cpf.insert(11, QLatin1Char('-'));
    return cpf;
}

QString ValidarFormatoAnoMes(const QString &sPfAnoMes)
{
    // Only the hyphen in the fifth position is tested, not the digits around it; an empty text
    // also passes.
    if (sPfAnoMes.isEmpty() || (sPfAnoMes.size() >= 5 && sPfAnoMes.at(4) == QLatin1Char('-')))
        return QString();
    return QStringLiteral("Formato inválido [") + sPfAnoMes + QStringLiteral("].\rO formato correto é AAAA-MM");
}

QDate StrParaData(const QString &pTexto)
{
    const auto parte = [&](int inicio, int tamanho, int padrao) {
        bool ok = false;
        const int v = pTexto.mid(inicio, tamanho).toInt(&ok);
        return ok ? v : padrao;
    };
    // Fixed positions: year at 0 to 3, month at 5 to 6, day at 8 to 9, separators never read.
    // "2024" gives 1 January 2024; "2024-02-30" raises.
    const QDate data(parte(0, 4, 1980), parte(5, 2, 1), parte(8, 2, 1));
    if (!data.isValid())
        throw EConvertError(QStringLiteral("Data inválida: \"%1\".").arg(pTexto));
    return data;
}

QString DateTimeToSQLDateTime(TDateTime ADateTime, TDateOpc AOpc)
{
    const QString banco = Aplicacao() ? Aplicacao()->BancoDados() : QString();
    // The day's end is added to the value as it is: a value that already holds a time passes into the next day.
    const double soma = AOpc == TDateOpc::doEndDay ? (23 * 3600 + 59 * 60 + 59) / 86400.0 : 0.0;
    // doBeginDay adds nothing, the same as doNone; the literal's form comes from DataHoraPSql for
    // the configured database.
    return DataHoraPSql(banco, ADateTime + soma);
}

QByteArray ReplaceString(const QByteArray &Value, const QByteArray &Search, const QByteArray &Replace)
{
    if (Value.isEmpty())
        return QByteArray();
    // An empty search would be found at the same place forever, so the value comes back untouched
    // instead.
    if (Search.isEmpty())
        return Value;
    QByteArray resultado;
    qsizetype inicio = 0;
    // Scanning resumes after each replaced match, so matches never overlap and the inserted text
    // is never searched: "aaa" with "aa" to "b" gives "ba".
    for (qsizetype p = Value.indexOf(Search); p >= 0; p = Value.indexOf(Search, inicio)) {
        resultado += Value.mid(inicio, p - inicio) + Replace;
        inicio = p + Search.size();
    }
    return resultado + Value.mid(inicio);
}

QString RetiraZeros(const QString &Codigo)
{
    qsizetype i = 0;
    // Stops one short of the end, so at least one character survives: "000" gives "0", "00120"
    // gives "120", and empty stays empty.
    while (i < Codigo.size() - 1 && Codigo.at(i) == QLatin1Char('0'))
        ++i;
    return Codigo.mid(i);
}

QString RetiraBarras(const QString &Codigo) { return Remove(Codigo, QLatin1Char('/')); }
QString RetiraPontos(const QString &Codigo) { return Remove(Codigo, QLatin1Char('.')); }
QString Retiratraco(const QString &Codigo) { return Remove(Codigo, QLatin1Char('-')); }

QString BuscaValorCampo(const QString &LinhaArq, const QString &Separador, int Campo)
{
    // Empty fields are kept: in "a;;b" split on ";", field 2 is empty and field 3 is "b". With an
    // empty separator the whole line is field 1.
    const QStringList campos =
        Separador.size() == 1 ? LinhaArq.split(Separador.at(0)) : QStringList{LinhaArq};
    if (Campo < 1 || Campo > campos.size())
        return QString();
    return RetiraPontos(campos.at(Campo - 1));
}

QString fRetornaModeloNF(const QString &sPfSERIE_NOTA_FISCAL, const QString &sPfCOD_MODELO_NF_USOFISCAL,
                         const QString &sPfNFE_CHAVE_ACESSO, const QString &sPfNFSE_CHAVE_ACESSO,
                         const QString &sPfCFOP, double dPfTOT_servicos, const QString &sPfChamadoDe,
                         const QString &sPfVersaoLayOut)
{
    // The ECF series takes precedence over every other input, and models 65 and 59 over everything
    // after them.
    if (sPfSERIE_NOTA_FISCAL == QLatin1String("ECF"))
        return QStringLiteral("2D");
    const QString modelo = sPfCOD_MODELO_NF_USOFISCAL;
    if (modelo == QLatin1String("65") || modelo == QLatin1String("59"))
        return modelo;
    if (sPfChamadoDe == QLatin1String("SpedFiscal")) {
        // The tax-file lists are searched for the bare code, as the files' generator always did.
        const auto contem = [&](const char *lista) {
            return !modelo.isEmpty() && QString::fromLatin1(lista).contains(modelo);
        };
        if (contem(" '21', '22' ") || contem(" '06','28','29','66' "))
            return modelo;
        // The layout version is compared as text, not as a number.
        if (contem(" '62' ") && sPfVersaoLayOut >= QLatin1String("17"))
            return modelo;
    } else if (NaListaAspas(modelo, QStringLiteral(" '07','08','8B','09','10','11','26','27','57','63','67' ")) ||
               TdmFuncoesGerais::VaiParaC500(modelo, sPfCFOP) ||
               NaListaAspas(sPfCFOP, QStringLiteral(" '1301', '1302', '1303', '1304', '2301', '2302', '2303', '2304' "))) {
        return modelo;
    }
    // Fallback order matters: an NF-e key gives "55" before services are considered, and with a
    // caller named and no model "01" comes first, so an empty model reaches "SERVICO" only when
    // sPfChamadoDe is empty.
    if (!sPfNFE_CHAVE_ACESSO.isEmpty())
        return QStringLiteral("55");
    if (!sPfChamadoDe.isEmpty() && modelo.isEmpty())
        return QStringLiteral("01");
    if (!sPfNFSE_CHAVE_ACESSO.isEmpty() || dPfTOT_servicos > 0)
        return QStringLiteral("SERVICO");
    return modelo.isEmpty() ? QStringLiteral("01") : modelo;
}

bool VisualizaLink(const QString &PNavegador, const QString &PLink)
{
    // navegador lives only for this call; when the hour runs out, QProcess's destructor kills the
    // browser as the function returns.
    QProcess navegador;
    navegador.start(PNavegador, {PLink});
    // Uses Qt's default 30-second start limit; a missing or unstartable program answers false at
    // once.
    if (!navegador.waitForStarted())
        return false;
    // Only a browser that ended by itself with code 0 counts: a crash, a refusal or the hour's wait running out
    // all answer false.
    return navegador.waitForFinished(3600000) && navegador.exitStatus() == QProcess::NormalExit &&
           navegador.exitCode() == 0;
}

} // namespace ombrexa
