// The data-lake master-data documents (stores, customers, products, product inventories). Each row put into a
// document is marked as sent while the document is built; the mark it had before is kept in MarcasDataLake so that
// the sender can put it back when the post fails.

#include "app/aplicacao.h"
#include "data/consulta_conexao.h"
#include "data/dm_funcoes_gerais_server.h"
#include "integrations/data_lake.h"
#include "platform/db/campo.h"
#include "platform/db/client_dataset.h"
#include "util/formatacao.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

#include <array>

namespace ombrexa {

namespace {

// An unsent row: the mark is only ever 'S' or absent, so a row never marked counts as unsent.
QString NaoEnviado(const QString &alias)
{
    // The alias is the one the calling statement gives the table, so NaoEnviado("FC") yields
    // coalesce(FC.ENVIADO_DATALAKE, 'N') <> 'S'. A null mark is read as 'N' and therefore passes
    // the test.
    return QStringLiteral("coalesce(%1.ENVIADO_DATALAKE, 'N') <> 'S'").arg(alias);
}

// One row by its code, or for code 0 at most 300 rows not yet sent; the condition, after ligacao (" where " or
// " and "), ends the statement.
struct Selecao {
    // limite is placed right after "select " and carries a batch cap only for databases that cap
    // in front. filtro is appended as the very last text of the statement.
    QString limite, filtro;
    // The bound values in placeholder order: first those the caller passed in, then the code when
    // a single row is asked for.
    QVariantList parametros;
};
// Example: for products with company 5 on an ORACLE base, item 0 leaves parametros as {5}, and
// filtro becomes " and coalesce(ITEM.ENVIADO_DATALAKE, 'N') <> 'S' and ROWNUM <= 300". Item 42
// gives " and ITEM.ITEM_ESTOQUE = ?" with parametros {5, 42}. Because filtro ends the statement,
// no order by or other clause can follow it.
Selecao UmOuLote(const TAplicacao &apl, const QString &alias, const QString &coluna, int codigo,
                 QVariantList parametros, const QString &ligacao)
{
    Selecao s;
    if (codigo != 0) {
        s.filtro = ligacao + alias + QLatin1Char('.') + coluna + QStringLiteral(" = ?");
        // parametros was taken by value, so appending the code here leaves the caller's list
        // unchanged.
        parametros << codigo;
    } else {
        // LimiteLoteDataLake fills either inicio or fim and leaves the other empty. So the cap
        // lands in exactly one place, either s.limite or the tail of s.filtro.
        const TLimiteLoteDataLake limite = LimiteLoteDataLake(apl.BancoDados());
        s.filtro = ligacao + NaoEnviado(alias) + limite.fim;
        s.limite = limite.inicio;
    }
    s.parametros = parametros;
    return s;
}

// Joins objects that are already serialized into the text of a JSON array. With no objects it
// returns an empty string rather than "[]", and Dispara posts nothing for an empty document.
QString Documento(const QStringList &objetos)
{
    return objetos.isEmpty() ? QString() : QLatin1Char('[') + objetos.join(QLatin1Char(',')) + QLatin1Char(']');
}

// Compact serialization keeps each object on one line with no spacing, so the joined document
// contains no line breaks.
QString Objeto(const QJsonObject &o)
{
    return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
}

// Reads the named column of the current row as text. The name must be one of the columns the
// statement selected.
QString Texto(const TClientDataSet &ds, const char *campo)
{
    return ds.FieldByName(QLatin1String(campo))->AsString();
}

// The one-address list of a store or customer: the columns of city, complement, district, number, state and street
// (the street type goes before the street).
QJsonArray Enderecos(const QString &tipo, const TClientDataSet &ds, const std::array<const char *, 6> &colunas,
                     const QString &cep)
{
    // Only one address object is sent, and its country is fixed to BR. The street is DES_TIPOVIA,
    // a blank, then the street column, so the statement must select DES_TIPOVIA under that name.
    return QJsonArray{QJsonObject{
        {QStringLiteral("addressType"), tipo},
        {QStringLiteral("city"), Texto(ds, colunas[0])},
        {QStringLiteral("complement"), Texto(ds, colunas[1])},
        {QStringLiteral("country"), QStringLiteral("BR")},
        {QStringLiteral("district"), Texto(ds, colunas[2])},
        {QStringLiteral("number"), Texto(ds, colunas[3])},
        {QStringLiteral("state"), Texto(ds, colunas[4])},
        {QStringLiteral("street"), Texto(ds, "DES_TIPOVIA") + QLatin1Char(' ') + Texto(ds, colunas[5])},
        {QStringLiteral("zipcode"), cep}}};
}

// Keeps the ENVIADO_DATALAKE and DTA_ENVIADO_DATALAKE values of the fetched row, together with the
// table, the key columns and the key values the sender needs to write them back. A null column is
// kept as an invalid QVariant so it can be restored as null. The mark text is trimmed.
void GuardaMarca(TdmFuncoesGeraisServer &dm, const QString &tabela, const QStringList &chaves,
                 const QList<QVariant> &valores, const TClientDataSet &ds)
{
    // A row whose table and key values are already listed is skipped, so each row has a single
    // entry: the value this build's query read. This matters when the query returns the same row
    // more than once, as the product-inventory statement does once per movement date.
    for (const TdmFuncoesGeraisServer::TMarcaDataLake &m : dm.MarcasDataLake)
        if (m.Tabela == tabela && m.ValoresChave == valores)
            return;
    const TField *enviado = ds.FieldByName(QStringLiteral("ENVIADO_DATALAKE"));
    const TField *data = ds.FieldByName(QStringLiteral("DTA_ENVIADO_DATALAKE"));
    dm.MarcasDataLake.append({tabela, chaves, valores, enviado->IsNull() ? QVariant() : QVariant(enviado->AsString().trimmed()),
                              data->IsNull() ? QVariant() : QVariant(data->AsDateTime())});
}

// Sets 'S' and the given moment on every row that matches all key columns. Example: chaves
// {EMPRESA, REVENDA} builds "where EMPRESA = ? and REVENDA = ?", and the bound values are
// {momento, empresa, revenda}, so valores must follow the order of chaves.
void Marca(const QString &tabela, const QStringList &chaves, const QVariantList &valores, const QDateTime &momento)
{
    QStringList condicao;
    for (const QString &chave : chaves)
        condicao << chave + QStringLiteral(" = ?");
    ExecutaComandoConexao(QStringLiteral("update ") + tabela +
                              QStringLiteral(" set ENVIADO_DATALAKE = 'S', DTA_ENVIADO_DATALAKE = ? where ") +
                              condicao.join(QStringLiteral(" and ")),
                          QVariantList{momento} + valores);
}

} // namespace

// Caps a batch at 300 rows in the dialect of the named database. ORACLE and DB2 cap with an ending
// clause (fim). INTERBASE uses "first 300 " and any other name uses "top 300 ", both placed right
// after select (inicio). The ORACLE ending begins with " and ", so a where clause must come before
// it, and UmOuLote's filter supplies one.
TLimiteLoteDataLake LimiteLoteDataLake(const QString &bancoDados)
{
    if (bancoDados == QLatin1String("ORACLE"))
        return {QString(), QStringLiteral(" and ROWNUM <= 300")};
    if (bancoDados == QLatin1String("DB2"))
        return {QString(), QStringLiteral(" fetch first 300 rows only")};
    if (bancoDados == QLatin1String("INTERBASE"))
        return {QStringLiteral("first 300 "), QString()};
    return {QStringLiteral("top 300 "), QString()};
}

// Stamps the store's row, keyed by company and branch, with the current time. The customer and
// item markers below do the same for their own keys.
void TdmFuncoesGeraisServer::MarcaRevendaEnviadaDataLake(int pEmpresa, int pRevenda)
{
    Marca(QStringLiteral("GER_REVENDA"), {QStringLiteral("EMPRESA"), QStringLiteral("REVENDA")}, {pEmpresa, pRevenda},
          QDateTime::currentDateTime());
}

void TdmFuncoesGeraisServer::MarcaClienteEnviadoDataLake(int pCliente)
{
    Marca(QStringLiteral("FAT_CLIENTE"), {QStringLiteral("CLIENTE")}, {pCliente}, QDateTime::currentDateTime());
}

void TdmFuncoesGeraisServer::MarcaItemEnviadoDataLake(int pEmpresa, int pItemEstoque)
{
    Marca(QStringLiteral("PEC_ITEM_ESTOQUE"), {QStringLiteral("EMPRESA"), QStringLiteral("ITEM_ESTOQUE")},
          {pEmpresa, pItemEstoque}, QDateTime::currentDateTime());
}

// Unlike the other markers, the stamp here is the period end pDtaFim converted by FromDateTime,
// not the current time.
void TdmFuncoesGeraisServer::MarcaItemRevendaEnviadoDataLake(int pEmpresa, int pRevenda, int pItemEstoque,
                                                             TDateTime pDtaFim)
{
    Marca(QStringLiteral("PEC_ITEM_REVENDA"),
          {QStringLiteral("EMPRESA"), QStringLiteral("REVENDA"), QStringLiteral("ITEM_ESTOQUE")},
          {pEmpresa, pRevenda, pItemEstoque}, FromDateTime(pDtaFim));
}

// A pRevenda of 1 or more asks for that one store, even if it was already sent. Zero or less takes
// every unsent store of the company, ordered by branch, with no 300-row cap, unlike the customer
// and product batches.
QString TdmFuncoesGeraisServer::MontaStoresDataLake(int pEmpresa, int pRevenda)
{
    // Cleared first so that the list the sender takes over holds only the rows of this document.
    MarcasDataLake.clear();
    // Runs before the query and the loop. The loop reads FDominioDataLake for each store.
    CarregaParametrosDataLake(pEmpresa, pRevenda);
    QVariantList parametros{pEmpresa};
    QString filtro;
    if (pRevenda >= 1) {
        filtro = QStringLiteral(" and R.REVENDA = ?");
        parametros << pRevenda;
    } else {
        filtro = QStringLiteral(" and ") + NaoEnviado(QStringLiteral("R")) + QStringLiteral(" order by R.REVENDA");
    }
    // The left joins keep a store whose customer or street type is missing; its phones and e-mails
    // then read as empty and are left out. DES_TIPOVIA is cut to 30 characters and selected under
    // the name Enderecos expects.
    const auto ds = AbreConsultaConexao(
        QStringLiteral(
            "select R.REVENDA, R.MARCA, R.CLIENTE, R.CNPJ, R.NOME_FANTASIA, R.RAZAO_SOCIAL, R.INSC_MUNICIPAL, "
            "R.INSC_ESTADUAL, R.TIPOVIA, R.ENDERECO, R.NRO_ENDERECO, R.CEP, R.COMPLEMENTO, R.COD_CNAE_FISCAL, "
            "R.COD_REGIME_TRIBUTARIO, R.BAIRRO, R.CIDADE, R.UF, R.LUCRO_PRESUMIDO, C.DDD_TELEFONE, C.TELEFONE, "
            "C.DDD_CELULAR, C.CELULAR, C.E_MAIL_TRABALHO, C.E_MAIL_CASA, substring(T.DES_TIPOVIA from 1 for 30) "
            "DES_TIPOVIA, R.ENVIADO_DATALAKE, R.DTA_ENVIADO_DATALAKE from GER_REVENDA R left join FAT_CLIENTE C on "
            "C.CLIENTE = R.CLIENTE left join GER_TIPOVIA T on T.TIPOVIA = R.TIPOVIA where R.EMPRESA = ?") +
            filtro,
        parametros);
    QStringList objetos;
    for (ds->First(); !ds->Eof(); ds->Next()) {
        const TClientDataSet &r = *ds;
        QJsonObject o;
        // Example: CEP "01234-567" keeps the digits "01234567". toLongLong gives 1234567, and the
        // eight-wide, zero-filled arg turns it back into "01234567". An empty CEP gives 0 and is
        // sent as "00000000".
        QString cep;
        for (const QChar c : Texto(r, "CEP"))
            if (c.isDigit())
                cep += c;
        o[QStringLiteral("addresses")] =
            Enderecos(QStringLiteral("billing"), r, {"CIDADE", "COMPLEMENTO", "BAIRRO", "NRO_ENDERECO", "UF", "ENDERECO"},
                      QStringLiteral("%1").arg(cep.toLongLong(), 8, 10, QLatin1Char('0')));
        o[QStringLiteral("brand")] = Texto(r, "MARCA");
        o[QStringLiteral("channel")] = QStringLiteral("offline");
        // cnae, emails and phones are left out when empty. The other text members are always sent,
        // even when they are empty.
        if (!Texto(r, "COD_CNAE_FISCAL").isEmpty())
            o[QStringLiteral("cnae")] = QJsonArray{Texto(r, "COD_CNAE_FISCAL")};
        o[QStringLiteral("cnpj")] = Texto(r, "CNPJ");
        o[QStringLiteral("division")] = QStringLiteral("concessionárias");
        o[QStringLiteral("domain")] = FDominioDataLake;
        QJsonArray emails;
        for (const char *campo : {"E_MAIL_TRABALHO", "E_MAIL_CASA"})
            if (!Texto(r, campo).isEmpty())
                emails.append(Texto(r, campo));
        if (!emails.isEmpty())
            o[QStringLiteral("emails")] = emails;
        o[QStringLiteral("municipalRegistration")] = Texto(r, "INSC_MUNICIPAL");
        o[QStringLiteral("name")] = Texto(r, "RAZAO_SOCIAL");
        QJsonArray fones;
        if (!Texto(r, "TELEFONE").isEmpty())
            fones.append(QStringLiteral("+55") + Texto(r, "DDD_TELEFONE") + Texto(r, "TELEFONE"));
        if (!Texto(r, "CELULAR").isEmpty())
            fones.append(QStringLiteral("+55") + Texto(r, "DDD_CELULAR") + Texto(r, "CELULAR"));
        if (!fones.isEmpty())
            o[QStringLiteral("phones")] = fones;
        o[QStringLiteral("stateRegistration")] = Texto(r, "INSC_ESTADUAL");
        o[QStringLiteral("tradingName")] = Texto(r, "NOME_FANTASIA");
        objetos << Objeto(o);
        // The key is read after serialization, so the object already in objects is the one whose
        // mark is kept.
        const int revenda = r.FieldByName(QStringLiteral("REVENDA"))->AsInteger();
        GuardaMarca(*this, QStringLiteral("GER_REVENDA"), {QStringLiteral("EMPRESA"), QStringLiteral("REVENDA")},
                    {pEmpresa, revenda}, r);
        // GuardaMarca runs first, so the mark it keeps is the one the query read, not the 'S' this
        // update writes. One update statement runs per store.
        MarcaRevendaEnviadaDataLake(pEmpresa, revenda);
    }
    return Documento(objetos);
}

// pCliente 0 takes up to 300 unsent customers, otherwise that one customer. The statement has no
// condition on pEmpresa or pRevenda; they only go to CarregaParametrosDataLake.
QString TdmFuncoesGeraisServer::MontaCustomersDataLake(int pEmpresa, int pRevenda, int pCliente)
{
    MarcasDataLake.clear();
    CarregaParametrosDataLake(pEmpresa, pRevenda);
    const Selecao selecao =
        UmOuLote(*m_apl, QStringLiteral("FC"), QStringLiteral("CLIENTE"), pCliente, {}, QStringLiteral(" where "));
    // Every join is a left join, so a customer with no person record, CEP or street type is still
    // sent. CGCCPF adds CPF and CNPJ with 0 for whichever is missing, so one number carries the
    // document that exists. The delivery street is cut to 70 characters.
    const auto ds = AbreConsultaConexao(
        QStringLiteral("select ") + selecao.limite +
            QStringLiteral(
                "FC.CLIENTE, FC.NOME CLI_NOME, FC.FISJUR CLI_FISJUR, FC.E_MAIL_CASA, FC.E_MAIL_TRABALHO, "
                "FC.IDENTIDADE, FC.DDD_TELEFONE, FC.TELEFONE, FC.DDD_CELULAR, FC.CELULAR, FC.CATEGORIA, "
                "FC.INDICADOR_IE, FC.PRODUTOR_RURAL, FCP.COD_MUNICIPIO, FC.TIPOVIA_ENTREGA, "
                "substring(FC.LOGRADOURO_ENTREGA from 1 for 70) LOGRADOURO_ENTREGA, FC.COMPLEMENTO_ENTREGA, "
                "FC.BAIRRO_ENTREGA, FC.MUNICIPIO_ENTREGA, FC.CEP_ENTREGA, FC.NUMERO_ENTREGA, FC.UF_ENTREGA, "
                "coalesce(FPF.CPF, 0) + coalesce(FPJ.CGC, 0) CGCCPF, FPF.DTA_NASCIMENTO, FPJ.DTA_FUNDACAO, "
                "FPF.CARTEIRA_HABILITACAO, FPF.SEXO, coalesce(FPF.FORMACAO_ACADEMICA, 0) FORMACAO_ACADEMICA, "
                "FPF.CARGO, coalesce(FPF.ESTADO_CIVIL, -1) ESTADO_CIVIL, T.DES_TIPOVIA, FC.ENVIADO_DATALAKE, "
                "FC.DTA_ENVIADO_DATALAKE from FAT_CLIENTE FC left join FAT_PESSOA_JURIDICA FPJ on FPJ.CLIENTE = "
                "FC.CLIENTE left join FAT_PESSOA_FISICA FPF on FPF.CLIENTE = FC.CLIENTE left join FAT_CEP FCP on "
                "FCP.CEP = FC.CEP_ENTREGA left join GER_TIPOVIA T on T.TIPOVIA = FC.TIPOVIA_ENTREGA") +
            selecao.filtro,
        selecao.parametros);
    // Codes of FORMACAO_ACADEMICA, where several codes share a label. Any code not listed,
    // including the 0 the statement puts for null, leaves educationLevel out.
    static const QMap<int, QString> kFormacao{{1, QStringLiteral("elementary-school")},
                                              {2, QStringLiteral("high-school")},
                                              {3, QStringLiteral("undergraduate")},
                                              {4, QStringLiteral("bachelor")},
                                              {5, QStringLiteral("master")},
                                              {6, QStringLiteral("master")},
                                              {7, QStringLiteral("doctor")},
                                              {8, QStringLiteral("doctor")},
                                              {9, QStringLiteral("undergraduate")}};
    // ESTADO_CIVIL codes, several of which share a label. The statement turns null into -1, which
    // is not a key, so maritalStatus is then left out.
    static const QMap<int, QString> kEstadoCivil{
        {0, QStringLiteral("single")},   {1, QStringLiteral("married")},  {2, QStringLiteral("married")},
        {3, QStringLiteral("married")},  {4, QStringLiteral("widowed")},  {5, QStringLiteral("divorced")},
        {6, QStringLiteral("divorced")}, {7, QStringLiteral("separated")}, {8, QStringLiteral("engaged")}};
    QStringList objetos;
    for (ds->First(); !ds->Eof(); ds->Next()) {
        const TClientDataSet &c = *ds;
        QJsonObject o;
        // The delivery columns fill a shipping address. Its CEP is formatted by AplicaMascara with
        // an eight-digit mask, not by the digit filter the stores use.
        o[QStringLiteral("addresses")] =
            Enderecos(QStringLiteral("shipping"), c,
                      {"MUNICIPIO_ENTREGA", "COMPLEMENTO_ENTREGA", "BAIRRO_ENTREGA", "NUMERO_ENTREGA", "UF_ENTREGA",
                       "LOGRADOURO_ENTREGA"},
                      AplicaMascara(Texto(c, "CEP_ENTREGA"), QStringLiteral("00000000")));
        // A customer without a date goes with day 0 of the date type, which is what the data lake reads.
        const TField *data = c.FieldByName(Texto(c, "CLI_FISJUR") != QLatin1String("F")
                                               ? QStringLiteral("DTA_FUNDACAO")
                                               : QStringLiteral("DTA_NASCIMENTO"));
        const QDate nascimento = data->IsNull() ? QDate(1899, 12, 30) : data->AsDateTime().date();
        // Only the date part is sent, followed by midnight UTC as the time.
        o[QStringLiteral("birthDate")] = nascimento.toString(QStringLiteral("yyyy-MM-dd")) +
                                         QStringLiteral("T00:00:00Z");
        o[QStringLiteral("channel")] = QStringLiteral("offline");
        // A number of up to 11 digits goes as cpf, and 12 or more goes as cnpj. The length is that
        // of the number's value, because QString::number writes no leading zeros. Example:
        // 12345678901 has 11 digits and goes as cpf with the 11-digit mask.
        const QString documento = QString::number(c.FieldByName(QStringLiteral("CGCCPF"))->AsLargeInt());
        if (documento.length() < 12)
            o[QStringLiteral("cpf")] = AplicaMascara(documento, QStringLiteral("00000000000"));
        else
            o[QStringLiteral("cnpj")] = AplicaMascara(documento, QStringLiteral("00000000000000"));
        o[QStringLiteral("databaseId")] = Texto(c, "CLIENTE");
        o[QStringLiteral("division")] = QStringLiteral("concessionárias");
        o[QStringLiteral("domain")] = FDominioDataLake;
        // Sent only when the licence text reads as a positive number. Text that is not a number
        // converts to 0 and is left out.
        if (Texto(c, "CARTEIRA_HABILITACAO").toLongLong() > 0)
            o[QStringLiteral("driverLicense")] = Texto(c, "CARTEIRA_HABILITACAO");
        const int formacao = c.FieldByName(QStringLiteral("FORMACAO_ACADEMICA"))->AsInteger();
        if (kFormacao.contains(formacao))
            o[QStringLiteral("educationLevel")] = kFormacao.value(formacao);
        QJsonArray emails;
        // Each e-mail is trimmed and must contain '@'. The work address is listed before the home
        // one.
        for (const char *campo : {"E_MAIL_TRABALHO", "E_MAIL_CASA"}) {
            const QString email = Texto(c, campo).trimmed();
            if (!email.isEmpty() && email.contains(QLatin1Char('@')))
                emails.append(email);
        }
        if (!emails.isEmpty())
            o[QStringLiteral("emails")] = emails;
        if (Texto(c, "SEXO") == QLatin1String("F"))
            o[QStringLiteral("gender")] = QStringLiteral("female");
        else if (Texto(c, "SEXO") == QLatin1String("M"))
            o[QStringLiteral("gender")] = QStringLiteral("male");
        if (!Texto(c, "CARGO").isEmpty())
            o[QStringLiteral("jobPosition")] = Texto(c, "CARGO");
        const int estadoCivil = c.FieldByName(QStringLiteral("ESTADO_CIVIL"))->AsInteger();
        if (kEstadoCivil.contains(estadoCivil))
            o[QStringLiteral("maritalStatus")] = kEstadoCivil.value(estadoCivil);
        o[QStringLiteral("name")] = Texto(c, "CLI_NOME");
        QJsonArray fones;
        // A phone goes only when the number has more than 7 characters and an area code exists.
        // The area code is formatted with a two-digit mask and the number with an eight-digit one,
        // both after "+55".
        for (const auto &[ddd, numero] : {std::pair{"DDD_TELEFONE", "TELEFONE"}, std::pair{"DDD_CELULAR", "CELULAR"}})
            if (Texto(c, numero).length() > 7 && !Texto(c, ddd).isEmpty())
                fones.append(QStringLiteral("+55") + AplicaMascara(Texto(c, ddd), QStringLiteral("00")) +
                             AplicaMascara(Texto(c, numero), QStringLiteral("00000000")));
        if (!fones.isEmpty())
            o[QStringLiteral("phones")] = fones;
        if (!Texto(c, "IDENTIDADE").isEmpty())
            o[QStringLiteral("rg")] = Texto(c, "IDENTIDADE");
        // storeBrand and storeCnpj come from the settings members, so every customer in one
        // document carries the same store.
        o[QStringLiteral("storeBrand")] = FMarcaDataLake;
        o[QStringLiteral("storeCnpj")] = FCNPJDataLake;
        objetos << Objeto(o);
        // Kept and marked only after the object is added, one update per customer, with the
        // current time as the stamp.
        const int cliente = c.FieldByName(QStringLiteral("CLIENTE"))->AsInteger();
        GuardaMarca(*this, QStringLiteral("FAT_CLIENTE"), {QStringLiteral("CLIENTE")}, {cliente}, c);
        MarcaClienteEnviadoDataLake(cliente);
    }
    return Documento(objetos);
}

// pItemEstoque 0 takes up to 300 unsent items of the company, otherwise that one item. The company
// is always the first bound value, ahead of the item code UmOuLote may append.
QString TdmFuncoesGeraisServer::MontaProductsDataLake(int pEmpresa, int pRevenda, int pItemEstoque)
{
    MarcasDataLake.clear();
    CarregaParametrosDataLake(pEmpresa, pRevenda);
    const Selecao selecao = UmOuLote(*m_apl, QStringLiteral("ITEM"), QStringLiteral("ITEM_ESTOQUE"), pItemEstoque,
                                     {pEmpresa}, QStringLiteral(" and "));
    // Category and group are inner joins, so an item lacking either is never selected and never
    // marked.
    const auto ds = AbreConsultaConexao(
        QStringLiteral("select ") + selecao.limite +
            QStringLiteral("ITEM.ITEM_ESTOQUE_PUB, ITEM.UNIDADE_MEDIDA, ITEM.POSICAO_FISCAL, ITEM.COD_EAN_GTIN, "
                           "ITEM.ITEM_ESTOQUE, ITEM.DES_ITEM_ESTOQUE, ITEM.MARCA, PCT.DES_CATEGORIA, GRP.DES_GRUPO, "
                           "ITEM.ENVIADO_DATALAKE, ITEM.DTA_ENVIADO_DATALAKE from PEC_ITEM_ESTOQUE ITEM join "
                           "PEC_CATEGORIA PCT on PCT.EMPRESA = ITEM.EMPRESA and PCT.CATEGORIA = ITEM.CATEGORIA join "
                           "PEC_GRUPO GRP on GRP.EMPRESA = ITEM.EMPRESA and GRP.GRUPO = ITEM.GRUPO where "
                           "ITEM.EMPRESA = ?") +
            selecao.filtro,
        selecao.parametros);
    QStringList objetos;
    for (ds->First(); !ds->Eof(); ds->Next()) {
        const TClientDataSet &i = *ds;
        QJsonObject o;
        // The fiscal position goes through NCMDataLake, and categories is a one-element array
        // holding the category description.
        o[QStringLiteral("NCM")] = NCMDataLake(Texto(i, "POSICAO_FISCAL"));
        o[QStringLiteral("categories")] = QJsonArray{Texto(i, "DES_CATEGORIA")};
        o[QStringLiteral("channel")] = QStringLiteral("offline");
        o[QStringLiteral("description")] = Texto(i, "DES_ITEM_ESTOQUE");
        o[QStringLiteral("division")] = QStringLiteral("concessionárias");
        o[QStringLiteral("domain")] = FDominioDataLake;
        // The GTIN is sent as a one-element array, and only when GtinDataLake accepts it. The
        // inventory document sends it as a plain string instead.
        if (GtinDataLake(Texto(i, "COD_EAN_GTIN")))
            o[QStringLiteral("gtin")] = QJsonArray{Texto(i, "COD_EAN_GTIN")};
        // name and description both carry DES_ITEM_ESTOQUE.
        o[QStringLiteral("name")] = Texto(i, "DES_ITEM_ESTOQUE");
        o[QStringLiteral("productBrand")] = Texto(i, "MARCA");
        o[QStringLiteral("productCode")] = Texto(i, "ITEM_ESTOQUE_PUB");
        o[QStringLiteral("storeBrand")] = FMarcaDataLake;
        o[QStringLiteral("storeCnpj")] = FCNPJDataLake;
        o[QStringLiteral("unit")] = Texto(i, "UNIDADE_MEDIDA");
        objetos << Objeto(o);
        const int item = i.FieldByName(QStringLiteral("ITEM_ESTOQUE"))->AsInteger();
        GuardaMarca(*this, QStringLiteral("PEC_ITEM_ESTOQUE"), {QStringLiteral("EMPRESA"), QStringLiteral("ITEM_ESTOQUE")},
                    {pEmpresa, item}, i);
        MarcaItemEnviadoDataLake(pEmpresa, item);
    }
    return Documento(objetos);
}

// Not batched and not filtered by the mark. Every item that appears on a matching invoice of the
// branch dated from pDtaInicio to pDtaFim is sent, comparing dates only through DateOf. Because
// distinct also covers DTA_ENTRADA_SAIDA, an item moved on several dates gives one element per
// date.
QString TdmFuncoesGeraisServer::MontaProductInventoriesDataLake(int pEmpresa, int pRevenda, TDateTime pDtaInicio,
                                                                TDateTime pDtaFim)
{
    MarcasDataLake.clear();
    CarregaParametrosDataLake(pEmpresa, pRevenda);
    // QTD_DISPONIVEL is the accounting quantity minus the sum of the reserved quantities, with
    // each null read as 0. Example: QTD_CONTABIL 10, QTD_ALOCADA 3, QTD_ORCADA 2 and the rest null
    // give 5.
    const auto ds = AbreConsultaConexao(
        QStringLiteral(
            "select distinct ITEM.ITEM_ESTOQUE_PUB, CAPA.DTA_ENTRADA_SAIDA, ITEM.DES_ITEM_ESTOQUE, ITEM.UNIDADE_MEDIDA, "
            "ITEM.POSICAO_FISCAL, ITEM.COD_EAN_GTIN, ITEM.PRECO_PUBLICO_ATUAL, ITEM.ITEM_ESTOQUE, "
            "coalesce(PIR.QTD_CONTABIL, 0) - (coalesce(PIR.QTD_NEGOCIACAO, 0) + coalesce(PIR.QTD_BOUTIQUE, 0) + "
            "coalesce(PIR.QTD_ALOCADA, 0) + coalesce(PIR.QTD_ORCADA, 0) + coalesce(PIR.QTD_LITIGIO, 0) + "
            "coalesce(PIR.QTD_TERCEIROS, 0) + coalesce(PIR.QTD_CONFERENCIA, 0) + coalesce(PIR.QTD_COMPROMETIDA, 0)) "
            "QTD_DISPONIVEL, PIR.ENVIADO_DATALAKE, PIR.DTA_ENVIADO_DATALAKE from FAT_MOVIMENTO_ITEM NOTA join "
            "FAT_MOVIMENTO_CAPA CAPA on CAPA.EMPRESA = NOTA.EMPRESA and CAPA.REVENDA = NOTA.REVENDA and "
            "CAPA.NUMERO_NOTA_FISCAL = NOTA.NUMERO_NOTA_FISCAL and CAPA.SERIE_NOTA_FISCAL = NOTA.SERIE_NOTA_FISCAL "
            "and CAPA.TIPO_TRANSACAO = NOTA.TIPO_TRANSACAO and CAPA.CONTADOR = NOTA.CONTADOR join FAT_TIPO_TRANSACAO "
            "TRS on TRS.TIPO_TRANSACAO = CAPA.TIPO_TRANSACAO join PEC_ITEM_ESTOQUE ITEM on ITEM.EMPRESA = "
            "NOTA.EMPRESA and ITEM.ITEM_ESTOQUE = NOTA.ITEM_ESTOQUE join PEC_ITEM_REVENDA PIR on PIR.EMPRESA = "
            "NOTA.EMPRESA and PIR.REVENDA = NOTA.REVENDA and PIR.ITEM_ESTOQUE = NOTA.ITEM_ESTOQUE where "
            "NOTA.EMPRESA = ? and NOTA.REVENDA = ? and CAPA.STATUS = 'F' and CAPA.CANCELAR = 'C' and "
            "TRS.SUBTIPO_TRANSACAO = 'N' and CAPA.DTA_ENTRADA_SAIDA between ? and ?"),
        {pEmpresa, pRevenda, DateOf(pDtaInicio), DateOf(pDtaFim)});
    QStringList objetos;
    for (ds->First(); !ds->Eof(); ds->Next()) {
        const TClientDataSet &i = *ds;
        QJsonObject o;
        o[QStringLiteral("channel")] = QStringLiteral("offline");
        o[QStringLiteral("currency")] = QStringLiteral("BRL");
        // datetime is the invoice's entry or exit date as formatted by DataHoraDataLake, so
        // repeated items differ here.
        o[QStringLiteral("datetime")] =
            DataHoraDataLake(i.FieldByName(QStringLiteral("DTA_ENTRADA_SAIDA"))->AsDateTime());
        o[QStringLiteral("division")] = QStringLiteral("concessionárias");
        o[QStringLiteral("domain")] = FDominioDataLake;
        if (GtinDataLake(Texto(i, "COD_EAN_GTIN")))
            o[QStringLiteral("gtin")] = Texto(i, "COD_EAN_GTIN");
        // price is the item's current public price, not the value on the invoice.
        o[QStringLiteral("price")] = i.FieldByName(QStringLiteral("PRECO_PUBLICO_ATUAL"))->AsFloat();
        o[QStringLiteral("productCode")] = Texto(i, "ITEM_ESTOQUE_PUB");
        // A negative available quantity is sent as 0. Example: 4 in stock with 6 reserved gives
        // -2, which goes as 0.
        o[QStringLiteral("stock")] = qMax(0.0, i.FieldByName(QStringLiteral("QTD_DISPONIVEL"))->AsFloat());
        o[QStringLiteral("storeCnpj")] = FCNPJDataLake;
        o[QStringLiteral("unit")] = Texto(i, "UNIDADE_MEDIDA");
        objetos << Objeto(o);
        const int item = i.FieldByName(QStringLiteral("ITEM_ESTOQUE"))->AsInteger();
        GuardaMarca(*this, QStringLiteral("PEC_ITEM_REVENDA"),
                    {QStringLiteral("EMPRESA"), QStringLiteral("REVENDA"), QStringLiteral("ITEM_ESTOQUE")},
                    {pEmpresa, pRevenda, item}, i);
        // Stamped with pDtaFim. An item repeated for several dates is updated once per repeat,
        // with the same values each time.
        MarcaItemRevendaEnviadoDataLake(pEmpresa, pRevenda, item, pDtaFim);
    }
    return Documento(objetos);
}

} // namespace ombrexa
