/*
 * Declares the message classes of the financing platform's two SOAP ports and the port classes
 * that send them. Each message class comes from a field-list macro: every X(type, name) entry
 * becomes one optional member through OMBREXA_SOAP_OPCIONAL, and each class gets Escreve to write
 * itself into a pugixml node and Le to fill itself from one. An operation builds its
 * TParametroVendaFI list in wire order, Invoca returns the answer text, and Chama parses it and
 * reads the "return" part into the result type. The result classes add their own fields on top of
 * FIResult.
 */
#pragma once

// The outside vehicle-financing platform's SOAP ports (document/literal wrapped): the sales port VendaPortType and
// the status port StatusPortType, with their message types. Every field is optional with a "_Specified" flag raised
// by its setter; only flagged fields are written. Nested objects and lists are held by value, so they live and die
// with the object that holds them. Nothing in the system calls the ports: address and namespaces are the caller's.

#include "integrations/soap_tipos.h"

#include <functional>

namespace ombrexa {

// CAMPOS is called with OMBREXA_SOAP_OPCIONAL as its X, so each entry of the list becomes one
// optional member. Escreve and Le are only declared here; their bodies are expanded per type in
// the .cpp.
#define OMBREXA_SOAP_CLASSE(Nome, CAMPOS)                                                                         \
    class Nome {                                                                                                  \
        CAMPOS(OMBREXA_SOAP_OPCIONAL)                                                                             \
    public:                                                                                                       \
        void Escreve(pugi::xml_node &elemento) const;                                                             \
        void Le(const pugi::xml_node &elemento);                                                                  \
    };

// The header passed by pointer as the first argument of every port operation.
#define OMBREXA_CAMPOS_FIHeader(X) X(QString, dmsKey) X(QString, idLoja) X(QString, key)

// The input address carries cidade and rua, while the output one below replaces them with
// municipio and uf and adds atual and tipo. Code cannot copy one into the other field by field.
#define OMBREXA_CAMPOS_EnderecoIn(X)                                                                              \
    X(QString, bairro) X(QString, cep) X(QString, cidade) X(QString, complemento) X(QString, logradouro)           \
    X(QString, numero) X(QString, rua)
#define OMBREXA_CAMPOS_EnderecoOut(X)                                                                             \
    X(QString, atual) X(QString, bairro) X(QString, cep) X(QString, complemento) X(QString, logradouro)            \
    X(QString, municipio) X(QString, numero) X(QString, tipo) X(QString, uf)
// Years and months since the client joined travel as integers, but the overdraft limit travels as
// text like the other money fields.
#define OMBREXA_CAMPOS_ReferenciaBancaria(X)                                                                      \
    X(QString, agencia) X(QString, banco) X(qint32, clienteDesdeAno) X(qint32, clienteDesdeMes)                    \
    X(QString, contatoAgencia) X(QString, limiteChequeEspecial) X(QString, numeroConta) X(QString, telefoneAgencia) \
    X(QString, tipoConta)
#define OMBREXA_CAMPOS_ReferenciaPessoal(X) X(QString, nome) X(QString, ramal) X(QString, telefone) X(QString, tipoRelacao)
#define OMBREXA_CAMPOS_Fornecedor(X) X(QString, contato) X(QString, nome) X(QString, ramal) X(QString, telefone)

// The credit files and the spouse exist twice, with the input or the output types (sufixo In or Out) nested.
#define OMBREXA_CAMPOS_Conjuge(X, S)                                                                              \
    X(QString, cpf) X(QString, dataNascimento) X(QString, empresaCNPJ) X(QString, empresaNome)                      \
    X(QString, empresaTelefone) X(Endereco##S, enderecoComercial) X(qint32, nacionalidade)                         \
    X(QString, naturalidadeMunicipio) X(QString, naturalidadeUF) X(QString, nome) X(QString, ocupacao)             \
    X(QString, renda) X(QString, rg) X(QString, rgDataEmissao) X(QString, rgOrgaoEmissor) X(QString, rgOrgaoEmissorUF) \
    X(qint32, tempoServicoAnos) X(qint32, tempoServicoMeses)
// S is pasted onto the nested type names. With S = In, Endereco##S becomes EnderecoIn and
// Conjuge##S becomes ConjugeIn, so the In and Out files never mix input and output nested types.
#define OMBREXA_CAMPOS_FichaPF(X, S)                                                                              \
    X(QString, CNH) X(Conjuge##S, conjuge) X(QString, cpf) X(QString, dataEmissaoCNH) X(QString, dataNascimento)   \
    X(QString, email) X(QList<Endereco##S>, enderecos) X(qint32, estadoCivil) X(QString, fax)                       \
    X(qint32, grauInstrucao) X(qint32, nacionalidade) X(QString, naturalidadeMunicipio) X(QString, naturalidadeUF) \
    X(QString, nome) X(QString, nomeMae) X(QString, nomePai) X(QString, observacao) X(qint32, quantidadeDependentes) \
    X(QList<ReferenciaBancaria##S>, referenciasBancarias) X(QList<ReferenciaPessoal##S>, referenciasPessoais)      \
    X(QString, rg) X(QString, rgDataEmissao) X(QString, rgOrgaoEmissor) X(QString, rgOrgaoEmissorUF) X(QString, sexo) \
    X(QString, telefoneCelular) X(QString, telefoneResidencial) X(qint32, tipoTelefonePrincipal)
// Same suffix rule as the PF file: with S = Out, the single endereco is an EnderecoOut, and the
// suppliers are a list of FornecedorOut.
#define OMBREXA_CAMPOS_FichaPJ(X, S)                                                                              \
    X(QString, capitalSocial) X(QString, cnpj) X(QString, dataFundacao) X(QString, email) X(Endereco##S, endereco)  \
    X(qint32, formaConstituicao) X(QList<Fornecedor##S>, fornecedores) X(QString, nomeContador) X(QString, observacao) \
    X(qint32, origemCapital) X(qint32, quantidadeEmpregados) X(QString, ramoAtividade) X(QString, razaoSocial)     \
    X(QList<ReferenciaBancaria##S>, referenciasBancarias) X(QString, registroJuntaComercial) X(QString, telefone)  \
    X(QString, telefoneContador)

// These one-argument wrappers give every type a list named OMBREXA_CAMPOS_<type>(X), so the
// uniform paste in OMBREXA_DECLARA_TIPO_VENDA_FI works. For example, FichaCadastralPFIn expands to
// OMBREXA_CAMPOS_FichaPF(X, In).
#define OMBREXA_CAMPOS_ConjugeIn(X) OMBREXA_CAMPOS_Conjuge(X, In)
#define OMBREXA_CAMPOS_ConjugeOut(X) OMBREXA_CAMPOS_Conjuge(X, Out)
#define OMBREXA_CAMPOS_FichaCadastralPFIn(X) OMBREXA_CAMPOS_FichaPF(X, In)
#define OMBREXA_CAMPOS_FichaCadastralPFOut(X) OMBREXA_CAMPOS_FichaPF(X, Out)
#define OMBREXA_CAMPOS_FichaCadastralPJIn(X) OMBREXA_CAMPOS_FichaPJ(X, In)
#define OMBREXA_CAMPOS_FichaCadastralPJOut(X) OMBREXA_CAMPOS_FichaPJ(X, Out)

// The vehicle and sale sent to iniciaVenda. The model year, doors and origin are integers, and the
// value is text.
#define OMBREXA_CAMPOS_VeiculoIn(X)                                                                               \
    X(qint32, anoFabricacao) X(qint32, anoModelo) X(QString, chassi) X(QString, codigoCor) X(QString, codigoFIPE)   \
    X(QString, codigoModelo) X(QString, combustivel) X(QString, cpfVendedor) X(QString, descricaoCor)             \
    X(QString, descricaoModelo) X(QString, numeroPropostaDMS) X(qint32, origemVeiculo) X(QString, pacoteBasico)    \
    X(QString, pacoteOpcionais) X(QString, placa) X(qint32, quantidadePortas) X(QString, renavam) X(QString, tipo)  \
    X(QString, valorVeiculo)
// One open sale as listed by vendasEmAndamento. The platform's proposal id comes back here as
// text, while reabrirVenda and fechaVendaConfirma take it as qint32.
#define OMBREXA_CAMPOS_VeiculoOut(X)                                                                              \
    X(QString, chassi) X(QString, cpfVendedor) X(QString, dataInicioVenda) X(QString, numeroPropostaDMS)           \
    X(QString, propostaId)
// The last credit proposal of a closed sale, held by value in VendaCompletaOut. Rates, fees and
// amounts are text, and codes, counts and status are qint32.
#define OMBREXA_CAMPOS_PropostaCreditoOut(X)                                                                      \
    X(qint32, calco) X(qint32, codigo) X(QString, codigoBanco) X(QString, codigoPlano) X(QString, coeficiente)      \
    X(QString, dataEnvio) X(QString, dataPagamento) X(QString, dataPrevisaoPagamento) X(QString, dataRetorno)      \
    X(QString, voderedovCodigoParcela) X(QString, voderedovCodigoPlano) X(qint32, fator) X(QString, megaData)      \
    X(qint32, numeroParcelas) X(QString, observacao) X(QString, percentualComissaoCalco)                           \
    X(QString, percentualComissaoFator) X(QString, plus) X(qint32, status) X(QString, tab) X(QString, tacRetorno)  \
    X(QString, tacVenda) X(QString, taxaMes) X(QString, taxaRegistroCartorio) X(qint32, tipoFinanciamento)         \
    X(QString, valorBonusFixo) X(QString, valorEntrada) X(QString, valorFinanciado) X(QString, valorReceberBanco)
#define OMBREXA_CAMPOS_ItemAgregadoOut(X)                                                                         \
    X(QString, codigo) X(QString, codigoFornecedor) X(QString, cortesia) X(QString, descricao)                    \
    X(QString, embutidoFinanciamento) X(qint32, quantidade) X(qint32, tipo) X(QString, valorRepasse)               \
    X(QString, valorUnitario)
#define OMBREXA_CAMPOS_ReceitaFinanceiraOut(X)                                                                    \
    X(QString, dataPrevisaoRecebimento) X(QString, dataRecebimento) X(qint32, tipo) X(QString, valor)              \
    X(QString, valorDescontosGerais) X(QString, valorRetencaoCSSL) X(QString, valorRetencaoIR)                     \
    X(QString, valorRetencaoPISCOFINS)
#define OMBREXA_CAMPOS_SisDiaIncidenciaOut(X)                                                                     \
    X(QString, brinde) X(QString, embutidoFinanciamento) X(QString, incidencia) X(QString, tipoRetorno)           \
    X(QString, valorRepasse) X(QString, valorVenda)
// One closed sale as returned by fechaVenda. It holds both a PF and a PJ file by value, and
// tipoPessoa travels beside them. It also holds the lists of incidences, add-on items and
// financial revenues. For this reason it must come after all of those types in the type list.
#define OMBREXA_CAMPOS_VendaCompletaOut(X)                                                                        \
    X(qint32, anoFabricacao) X(qint32, anoModelo) X(QString, chassi) X(QString, codigoCor) X(QString, codigoLojaDMS) \
    X(QString, codigoModelo) X(qint32, codigoProposta) X(qint32, codigoPropostaDMS) X(QString, cpfCNPJ)           \
    X(QString, cpfVendedor) X(QString, dataAutorizacaoFaturamento) X(QString, dataCancelamento)                    \
    X(QString, dataFechamento) X(QString, dataNotaVendaDMS) X(QString, dataVenda) X(QString, descricaoCor)         \
    X(QString, descricaoModelo) X(FichaCadastralPFOut, fichaPF) X(FichaCadastralPJOut, fichaPJ)                    \
    X(qint32, fonteFinanciamento) X(QList<SisDiaIncidenciaOut>, incidencias) X(QList<ItemAgregadoOut>, itensAgregados) \
    X(QString, nomeCliente) X(QString, observacao) X(qint32, origemVeiculo) X(QString, pacoteBasico)              \
    X(QString, pacoteOpcionais) X(QString, placa) X(qint32, quantidadePortas)                                      \
    X(QList<ReceitaFinanceiraOut>, receitasFinanceiras) X(QString, telefoneCliente) X(QString, tipoPessoa)         \
    X(QString, tipoVeiculo) X(PropostaCreditoOut, ultimaPropostaCredito) X(QString, valorEntradaEspecie)           \
    X(QString, valorEntradaVU) X(QString, valorNotaFiscal) X(QString, valorTroco) X(QString, valorVeiculo)

// These three types have the same fields in both directions. They still exist as distinct In and
// Out classes, so ReferenciaBancaria##S and the other pasted names resolve.
#define OMBREXA_CAMPOS_ReferenciaBancariaIn(X) OMBREXA_CAMPOS_ReferenciaBancaria(X)
#define OMBREXA_CAMPOS_ReferenciaBancariaOut(X) OMBREXA_CAMPOS_ReferenciaBancaria(X)
#define OMBREXA_CAMPOS_ReferenciaPessoalIn(X) OMBREXA_CAMPOS_ReferenciaPessoal(X)
#define OMBREXA_CAMPOS_ReferenciaPessoalOut(X) OMBREXA_CAMPOS_ReferenciaPessoal(X)
#define OMBREXA_CAMPOS_FornecedorIn(X) OMBREXA_CAMPOS_Fornecedor(X)
#define OMBREXA_CAMPOS_FornecedorOut(X) OMBREXA_CAMPOS_Fornecedor(X)

// Every type in dependency order; the .cpp expands its Escreve/Le from the same list.
#define OMBREXA_TIPOS_VENDA_FI(T)                                                                                 \
    T(FIHeader) T(EnderecoIn) T(EnderecoOut) T(ReferenciaBancariaIn) T(ReferenciaBancariaOut)                      \
    T(ReferenciaPessoalIn) T(ReferenciaPessoalOut) T(FornecedorIn) T(FornecedorOut) T(ConjugeIn) T(ConjugeOut)     \
    T(FichaCadastralPFIn) T(FichaCadastralPFOut) T(FichaCadastralPJIn) T(FichaCadastralPJOut) T(VeiculoIn)         \
    T(VeiculoOut) T(PropostaCreditoOut) T(ItemAgregadoOut) T(ReceitaFinanceiraOut) T(SisDiaIncidenciaOut)          \
    T(VendaCompletaOut)

// Pastes each type name onto OMBREXA_CAMPOS_ to pick its field list. For example, VeiculoOut
// becomes OMBREXA_SOAP_CLASSE(VeiculoOut, OMBREXA_CAMPOS_VeiculoOut).
#define OMBREXA_DECLARA_TIPO_VENDA_FI(Nome) OMBREXA_SOAP_CLASSE(Nome, OMBREXA_CAMPOS_##Nome)
// The classes are emitted in list order. A by-value member needs a complete type, so moving a type
// ahead of its nested ones breaks compilation. For example, ConjugeIn must follow EnderecoIn. The
// helper macro is undefined right after use.
OMBREXA_TIPOS_VENDA_FI(OMBREXA_DECLARA_TIPO_VENDA_FI)
#undef OMBREXA_DECLARA_TIPO_VENDA_FI

// Business failures travel here. statusCode is the one field that is not nillable: absent, it reads as 0 with
// its flag clear.
class FIResult {
    OMBREXA_SOAP_OPCIONAL(QString, message_)
    OMBREXA_SOAP_OPCIONAL(qint32, statusCode)
public:
    void Escreve(pugi::xml_node &elemento) const;
    void Le(const pugi::xml_node &elemento);
};

// Adds statusVenda to the base fields. Escreve and Le are not virtual, so these versions hide the
// base ones and are only reached through a StatusVendaResult.
class StatusVendaResult : public FIResult {
    OMBREXA_SOAP_OPCIONAL(qint32, statusVenda)
public:
    void Escreve(pugi::xml_node &elemento) const;
    void Le(const pugi::xml_node &elemento);
};

// The open sales travel as a list of VeiculoOut held by value inside the result.
class VendasAbertasResult : public FIResult {
    OMBREXA_SOAP_OPCIONAL(QList<VeiculoOut>, vendas)
public:
    void Escreve(pugi::xml_node &elemento) const;
    void Le(const pugi::xml_node &elemento);
};

// The closed sales travel as a list of VendaCompletaOut. A result copy therefore copies every
// nested file and list.
class FechamentoVendaResult : public FIResult {
    OMBREXA_SOAP_OPCIONAL(QList<VendaCompletaOut>, vendas)
public:
    void Escreve(pugi::xml_node &elemento) const;
    void Le(const pugi::xml_node &elemento);
};

// The five namespaces of the platform's service description (settings of the caller): the service one (host
// only) for the operation wrappers, and the "/xsd" ones of the header, the results, the input and the output types.
struct TEspacosNomesVendaFI {
    QString Servico;
    QString Parametros;
    QString Resultado;
    // Objeto tags every nested parameter with this namespace.
    QString Entrada;
    QString Saida;
};

// A parameter of an operation as it goes in the wrapper, in its declared order. A nested one left null goes out
// as a nil element.
struct TParametroVendaFI {
    // A raw pointer that is not owned, so the text it points to must outlive the parameter list.
    const char *Nome;
    QString Texto;
    // Set only by Objeto, for a non-null object; it stays empty for the other parameters.
    std::function<void(pugi::xml_node &)> Escreve;
    QString EspacoNomes;
    // Raised by Objeto when it is given a null object; Escreve is then left empty.
    bool Nulo = false;
};

// What both ports share: the wrapper of each operation in the service namespace, the action "urn:" + operation,
// and the "return" part of the answer.
class TPortaVendaFI {
public:
    // Both settings are moved in and kept for the port's lifetime; no operation changes them.
    TPortaVendaFI(QString endereco, TEspacosNomesVendaFI espacos)
        : m_endereco(std::move(endereco)), m_ns(std::move(espacos)) {}

    // The request body as it goes inside the SOAP envelope (also what the goldens compare).
    QString Mensagem(const char *operacao, const FIHeader *header, const QList<TParametroVendaFI> &parametros) const;

protected:
    // R must be default-constructible and have Le(const pugi::xml_node &).
    template <class R>
    R Chama(const char *operacao, const FIHeader *header, const QList<TParametroVendaFI> &parametros) const
    {
        R resultado;
        // The raw answer text for this operation, built from the same header and parameters.
        const QString resposta = Invoca(operacao, header, parametros);
        pugi::xml_document doc;
        // pugixml's load_string takes a char pointer, so the QString is converted to UTF-8 first.
        // The load result is not looked at here.
        doc.load_string(resposta.toUtf8().constData());
        // Only when FilhoSoap finds the "return" part under the answer's root element is the
        // result filled. Otherwise the default-constructed R is returned.
        if (const pugi::xml_node retorno = FilhoSoap(doc.document_element(), "return"))
            resultado.Le(retorno);
        return resultado;
    }
    TParametroVendaFI Inteiro(const char *nome, qint32 valor) const;
    TParametroVendaFI Texto(const char *nome, const QString &valor) const;
    template <class T>
    TParametroVendaFI Objeto(const char *nome, const T *valor) const
    {
        // Aggregate order follows the struct: Nome, Texto left empty, Escreve still empty, the
        // input namespace, and Nulo.
        TParametroVendaFI p{nome, QString(), {}, m_ns.Entrada, valor == nullptr};
        // The lambda captures the pointer, not a copy, so the object must stay alive until the
        // parameter list has been written.
        if (valor)
            p.Escreve = [valor](pugi::xml_node &e) { valor->Escreve(e); };
        return p;
    }

private:
    QString Invoca(const char *operacao, const FIHeader *header, const QList<TParametroVendaFI> &parametros) const;
    // The service address given by the caller; nothing in the class changes it.
    QString m_endereco;
    TEspacosNomesVendaFI m_ns;
};

// The sales port. Every operation returns FIResult or one of its derived results, filled by Chama
// from the answer's "return" part.
class VendaPortType : public TPortaVendaFI {
public:
    using TPortaVendaFI::TPortaVendaFI;
    FIResult reabrirVenda(const FIHeader *header, qint32 propostaID) const;
    FIResult faturaPedido(const FIHeader *header, qint32 numeroPedidoDMS, qint32 numeroNotaFiscal,
                          const QString &dataFaturamento) const;
    StatusVendaResult statusVenda(const FIHeader *header, qint32 numeroPedidoDMS) const;
    FechamentoVendaResult fechaVenda(const FIHeader *header, qint32 numeroPedidoDMS) const;
    FIResult fechaVendaConfirma(const FIHeader *header, qint32 status, const QString &mensagem, qint32 propostaID,
                                qint32 numeroPedidoDMS, const QString &chassi) const;
    FIResult cancelaPedido(const FIHeader *header, qint32 numeroPedidoDMS) const;
    FIResult iniciaVenda(const FIHeader *header, const VeiculoIn *veiculo, const FichaCadastralPFIn *fichaPF,
                         const FichaCadastralPJIn *fichaPJ) const;
    VendasAbertasResult vendasEmAndamento(const FIHeader *header) const;
    FIResult cancelaVenda(const FIHeader *header, qint32 numeroPedidoDMS) const;
    FIResult cancelaFaturamento(const FIHeader *header, qint32 numeroPedidoDMS, qint32 numeroNotaFiscal) const;
};

// The status port: two operations that take only the header and return a plain FIResult.
class StatusPortType : public TPortaVendaFI {
public:
    using TPortaVendaFI::TPortaVendaFI;
    FIResult status(const FIHeader *header) const;
    FIResult getVersion(const FIHeader *header) const;
};

} // namespace ombrexa
