// The layout 3.10 reader of TNFeSerializer: the reading frame and its group readers.

#include "nfe/layout310/procnfe_v310.h"
#include "nfe/leitor_comum.h"
#include "nfe/nfe_serializer.h"
#include "nfe/nota_fiscal_eletronica.h"
#include "nfe/opcoes_impressao.h"
#include "platform/core/exception.h"
#include "util/texto.h"

namespace ombrexa {

using namespace procNFe_v310;

namespace {

// The nfeProc element when the text holds one; a bare NFe is wrapped in an nfeProc without protocol.
QString TextoDoDocumento(const QString &xml)
{
    const QString texto = leitor::TextoSemRecuo(xml);
    if (texto.contains(u"<nfeProc"))
        return ExtraiTagXML(texto, QStringLiteral("nfeProc"), true);
    return leitor::NFeEmNfeProc(texto, QStringLiteral("3.10"), NFeNamespace);
}

void CarregaTransporte(const IXMLTransp &transp, TFrete &f)
{
    // This layout knows only the issuer's and the recipient's account.
    const QString modFrete = transp.modFrete();
    if (modFrete == u"0") f.SetmodFrete(TModalidadeFrete::pcEmitente);
    else if (modFrete == u"1") f.SetmodFrete(TModalidadeFrete::pcDestinatario);
    else f.SetmodFrete(TModalidadeFrete::pcSemFrete);
    leitor::CarregaTransporte(transp, f);
}

// The print options come from the first obsCont, whatever its field name; the first two are looked at for the
// "OBSTAV" note, and the second one's text is the DPEC register.
void CarregaInfAdic(const IXMLInfAdic &inf, TNotaFiscalEletronica &nota)
{
    nota.SetinfAdFisco(inf.infAdFisco());
    nota.SetinfCpl(inf.infCpl());
    ReiniciaOpcoesImpressao(nota);
    const IXMLObsContList observacoes = inf.obsCont();
    QString opcoes;
    if (observacoes.Count() > 0) {
        const IXMLObsCont primeira = observacoes.Items(0);
        opcoes = primeira.xTexto();
        bool achouOBSTAV = primeira.xCampo() == u"OBSTAV";
        if (observacoes.Count() > 1) {
            const IXMLObsCont segunda = observacoes.Items(1);
            nota.SetRegDpec(segunda.xTexto());
            achouOBSTAV = achouOBSTAV || segunda.xCampo() == u"OBSTAV";
        }
        if (!achouOBSTAV)
            nota.SetImpTotDesc(true);
    }
    AplicaOpcoesImpressao(nota, opcoes);
}

} // namespace

void TNFeSerializer::XMLToNotaV310(const QString &Xml)
{
    FNota->SetVersao(TVersao::tv310);
    try {
        const IXMLDocument documento = leitor::DocumentoCarregado(TextoDoDocumento(Xml));
        const IXMLTNfeProc proc = GetNfeProc(documento);
        const IXMLTNFe nfe = proc.NFe();
        // A bare NFe has no protocol: its authorisation date is the time of the reading.
        leitor::CarregaProtocolo(proc.protNFe().infProt(), *FNota->Protocolo());
        const IXMLInfNFe inf = nfe.infNFe();
        FNota->SetChaveDeAcesso(leitor::ChaveDoId(inf.Id()));

        const IXMLIde ide = inf.ide();
        leitor::CarregaIdentificacaoAnterior(ide, *FNota->Identificacao(), ide.dhEmi(), ide.dhSaiEnt());
        leitor::CarregaEmitente(inf.emit(), *FNota->Emitente());
        leitor::CarregaDestinatario(inf.dest(), *FNota, true);
        leitor::CarregaItensAnteriores<true>(inf.det(), *FNota);
        leitor::CarregaTotais<310>(inf.total(), *FNota);
        CarregaTransporte(inf.transp(), *FNota->Frete());
        leitor::CarregaCobranca(inf.cobr().dup(), *FNota);
        CarregaInfAdic(inf.infAdic(), *FNota);
    } catch (const std::exception &) {
        // What was read stays in the note; the caller learns that it is incomplete.
        FErroXML = QStringLiteral("Erro ao montar Nota");
    }
}

} // namespace ombrexa
