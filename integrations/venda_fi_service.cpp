/*
 * Builds and sends the operations of the sale and status ports and reads their results. Escreve
 * and Le of the listed data types are generated from per-type field lists, writing or reading each
 * field under its own name with its _Specified flag. The result types chain FIResult's fields
 * before their own. Each port operation lists its parameters; Mensagem builds the ns1-prefixed
 * wrapper with the header first and the parameters in list order, and Invoca posts it with the
 * action "urn:" plus the operation name.
 */
#include "integrations/venda_fi_service.h"

namespace ombrexa {

// Relies on the enclosing function naming its node e, and on the storage F<name> and flag
// F<name>_Specified that OMBREXA_SOAP_OPCIONAL declares; the element name is the field name as
// written.
#define OMBREXA_ESCREVE_CAMPO(Tipo, nome)                                                                         \
    if (F##nome##_Specified)                                                                                      \
        EscreveCampoSoap(e, #nome, F##nome);
// For a list field the flag is raised only when at least one item was read, since the list reader
// answers !isEmpty().
#define OMBREXA_LE_CAMPO(Tipo, nome)                                                                              \
    if (LeCampoSoap(e, #nome, F##nome))                                                                           \
        F##nome##_Specified = true;
// Expands the type's field list once with the writer and once with the reader, so both keep the
// same field order; [[maybe_unused]] covers types whose list has no fields.
#define OMBREXA_DEFINE_TIPO_VENDA_FI(Nome)                                                                        \
    void Nome::Escreve([[maybe_unused]] pugi::xml_node &e) const { OMBREXA_CAMPOS_##Nome(OMBREXA_ESCREVE_CAMPO) } \
    void Nome::Le(const pugi::xml_node &e) { OMBREXA_CAMPOS_##Nome(OMBREXA_LE_CAMPO) }
OMBREXA_TIPOS_VENDA_FI(OMBREXA_DEFINE_TIPO_VENDA_FI)

void FIResult::Escreve(pugi::xml_node &e) const
{
    // Written by hand because the macro would stringize the member name message_ into the element
    // name, while the element is "message".
    if (Fmessage__Specified)
        EscreveCampoSoap(e, "message", Fmessage_);
    OMBREXA_ESCREVE_CAMPO(qint32, statusCode)
}

void FIResult::Le(const pugi::xml_node &e)
{
    if (LeCampoSoap(e, "message", Fmessage_))
        Fmessage__Specified = true;
    OMBREXA_LE_CAMPO(qint32, statusCode)
}

// The FIResult fields come first, so the result's own field follows message and statusCode in the
// XML; the type argument is left empty since the writer and reader macros ignore it.
#define OMBREXA_DEFINE_RESULTADO(Nome, campo)                                                                     \
    void Nome::Escreve(pugi::xml_node &e) const                                                                   \
    {                                                                                                             \
        FIResult::Escreve(e);                                                                                     \
        OMBREXA_ESCREVE_CAMPO(, campo)                                                                            \
    }                                                                                                             \
    void Nome::Le(const pugi::xml_node &e)                                                                        \
    {                                                                                                             \
        FIResult::Le(e);                                                                                          \
        OMBREXA_LE_CAMPO(, campo)                                                                                 \
    }
OMBREXA_DEFINE_RESULTADO(StatusVendaResult, statusVenda)
OMBREXA_DEFINE_RESULTADO(VendasAbertasResult, vendas)
OMBREXA_DEFINE_RESULTADO(FechamentoVendaResult, vendas)

namespace {

const char kXsi[] = "http://www.w3.org/2001/XMLSchema-instance";

// A parameter with a namespace of its own declares it as the default, so its fields are qualified with it.
void EscreveParametro(pugi::xml_node &envoltorio, const TParametroVendaFI &p)
{
    // The wrapper declares xsi, so xsi:nil needs no declaration here; a nil parameter gets that
    // attribute and no content.
    pugi::xml_node e = envoltorio.append_child(p.Nome);
    if (!p.EspacoNomes.isEmpty())
        e.append_attribute("xmlns") = p.EspacoNomes.toUtf8().constData();
    if (p.Nulo)
        e.append_attribute("xsi:nil") = "true";
    else if (p.Escreve)
        p.Escreve(e);
    else
        e.text().set(p.Texto.toUtf8().constData());
}

} // namespace

// No namespace, so the parameter element stays unqualified; Inteiro("propostaID", 7) gives
// <propostaID>7</propostaID>.
TParametroVendaFI TPortaVendaFI::Inteiro(const char *nome, qint32 valor) const
{
    return {nome, QString::number(valor), {}, QString()};
}

TParametroVendaFI TPortaVendaFI::Texto(const char *nome, const QString &valor) const
{
    return {nome, valor, {}, QString()};
}

QString TPortaVendaFI::Mensagem(const char *operacao, const FIHeader *header,
                                const QList<TParametroVendaFI> &parametros) const
{
    pugi::xml_document doc;
    pugi::xml_node envoltorio = doc.append_child((std::string("ns1:") + operacao).c_str());
    envoltorio.append_attribute("xmlns:ns1") = m_ns.Servico.toUtf8().constData();
    envoltorio.append_attribute("xmlns:xsi") = kXsi;
    // The header is always the first child; a null header is written nil, otherwise FIHeader's
    // fields go under the default namespace m_ns.Parametros and come out qualified by it.
    TParametroVendaFI cabecalho{"header", QString(), {}, m_ns.Parametros, header == nullptr};
    if (header)
        cabecalho.Escreve = [header](pugi::xml_node &e) { header->Escreve(e); };
    EscreveParametro(envoltorio, cabecalho);
    for (const TParametroVendaFI &p : parametros)
        EscreveParametro(envoltorio, p);
    return TextoXml(doc);
}

QString TPortaVendaFI::Invoca(const char *operacao, const FIHeader *header,
                              const QList<TParametroVendaFI> &parametros) const
{
    // statusVenda goes out with SOAPAction "urn:statusVenda"; no timeout is passed, so
    // InvocaSoap's default of 60 seconds applies.
    return InvocaSoap(m_endereco, QStringLiteral("urn:") + QString::fromLatin1(operacao),
                      Mensagem(operacao, header, parametros));
}

FIResult VendaPortType::reabrirVenda(const FIHeader *header, qint32 propostaID) const
{
    return Chama<FIResult>("reabrirVenda", header, {Inteiro("propostaID", propostaID)});
}

FIResult VendaPortType::faturaPedido(const FIHeader *header, qint32 numeroPedidoDMS, qint32 numeroNotaFiscal,
                                     const QString &dataFaturamento) const
{
    // The list order is the element order after the header.
    return Chama<FIResult>("faturaPedido", header,
                           {Inteiro("numeroPedidoDMS", numeroPedidoDMS), Inteiro("numeroNotaFiscal", numeroNotaFiscal),
                            Texto("dataFaturamento", dataFaturamento)});
}

StatusVendaResult VendaPortType::statusVenda(const FIHeader *header, qint32 numeroPedidoDMS) const
{
    return Chama<StatusVendaResult>("statusVenda", header, {Inteiro("numeroPedidoDMS", numeroPedidoDMS)});
}

FechamentoVendaResult VendaPortType::fechaVenda(const FIHeader *header, qint32 numeroPedidoDMS) const
{
    return Chama<FechamentoVendaResult>("fechaVenda", header, {Inteiro("numeroPedidoDMS", numeroPedidoDMS)});
}

FIResult VendaPortType::fechaVendaConfirma(const FIHeader *header, qint32 status, const QString &mensagem,
                                           qint32 propostaID, qint32 numeroPedidoDMS, const QString &chassi) const
{
    return Chama<FIResult>("fechaVendaConfirma", header,
                           {Inteiro("status", status), Texto("mensagem", mensagem), Inteiro("propostaID", propostaID),
                            Inteiro("numeroPedidoDMS", numeroPedidoDMS), Texto("chassi", chassi)});
}

FIResult VendaPortType::cancelaPedido(const FIHeader *header, qint32 numeroPedidoDMS) const
{
    return Chama<FIResult>("cancelaPedido", header, {Inteiro("numeroPedidoDMS", numeroPedidoDMS)});
}

FIResult VendaPortType::iniciaVenda(const FIHeader *header, const VeiculoIn *veiculo,
                                    const FichaCadastralPFIn *fichaPF, const FichaCadastralPJIn *fichaPJ) const
{
    return Chama<FIResult>("iniciaVenda", header,
                           {Objeto("veiculo", veiculo), Objeto("fichaPF", fichaPF), Objeto("fichaPJ", fichaPJ)});
}

VendasAbertasResult VendaPortType::vendasEmAndamento(const FIHeader *header) const
{
    // An empty list sends a wrapper holding only the header.
    return Chama<VendasAbertasResult>("vendasEmAndamento", header, {});
}

FIResult VendaPortType::cancelaVenda(const FIHeader *header, qint32 numeroPedidoDMS) const
{
    return Chama<FIResult>("cancelaVenda", header, {Inteiro("numeroPedidoDMS", numeroPedidoDMS)});
}

FIResult VendaPortType::cancelaFaturamento(const FIHeader *header, qint32 numeroPedidoDMS,
                                           qint32 numeroNotaFiscal) const
{
    return Chama<FIResult>("cancelaFaturamento", header,
                           {Inteiro("numeroPedidoDMS", numeroPedidoDMS), Inteiro("numeroNotaFiscal", numeroNotaFiscal)});
}

FIResult StatusPortType::status(const FIHeader *header) const
{
    return Chama<FIResult>("status", header, {});
}

FIResult StatusPortType::getVersion(const FIHeader *header) const
{
    return Chama<FIResult>("getVersion", header, {});
}

} // namespace ombrexa
