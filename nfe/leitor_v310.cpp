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
QString TextoDoDocumento(QString texto)
{
    // Indentation after a line break goes, other text stays; a B2B wrapper must not be taken for nfeProc.
    texto.remove(QStringLiteral("\r\n "));
    texto.replace(QStringLiteral("nfeProcB2B"), QStringLiteral("XmlB2B"), Qt::CaseInsensitive);
    if (texto.contains(u"<nfeProc"))
        return ExtraiTagXML(texto, QStringLiteral("nfeProc"), true);
    return QStringLiteral("<nfeProc versao=\"3.10\" xmlns=\"") + QString::fromLatin1(NFeNamespace) + QStringLiteral("\">")
           + ExtraiTagXML(texto, QStringLiteral("NFe"), true) + QStringLiteral("</nfeProc>");
}

void CarregaTotais(const IXMLTotal &total, TNotaFiscalEletronica &nota)
{
    using leitor::Num;
    const IXMLICMSTot icms = total.ICMSTot();
    TTotalICMS *t = nota.TotalICMS();
    t->SetvBC(Num(icms.vBC()));
    t->SetvICMS(Num(icms.vICMS()));
    t->SetvICMSDeson(Num(icms.vICMSDeson()));
    t->SetvBCST(Num(icms.vBCST()));
    t->SetvST(Num(icms.vST()));
    t->SetvProd(Num(icms.vProd()));
    t->SetvFrete(Num(icms.vFrete()));
    t->SetvSeg(Num(icms.vSeg()));
    t->SetvDesc(Num(icms.vDesc()));
    t->SetvII(Num(icms.vII()));
    t->SetvIPI(Num(icms.vIPI()));
    t->SetvPIS(Num(icms.vPIS()));
    t->SetvCOFINS(Num(icms.vCOFINS()));
    t->SetvOutro(Num(icms.vOutro()));
    t->SetvNF(Num(icms.vNF()));

    const IXMLISSQNtot iss = total.ISSQNtot();
    TTotalISSQN *s = nota.TotalISSQN();
    s->SetvServ(Num(iss.vServ()));
    s->SetvBC(Num(iss.vBC()));
    s->SetvISS(Num(iss.vISS()));
    s->SetvPIS(Num(iss.vPIS()));
    s->SetvCOFINS(Num(iss.vCOFINS()));

    leitor::CarregaRetencoes(total.retTrib(), *nota.TotalRetencaoTributos());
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
        const IXMLDocument documento = IXMLDocument::NewXMLDocument();
        const TXMLParseResult carga = documento.LoadFromXML(TextoDoDocumento(Xml));
        if (!carga)
            throw EConvertError(carga.message);
        const IXMLTNfeProc proc = GetNfeProc(documento);
        const IXMLTNFe nfe = proc.NFe();
        // A bare NFe has no protocol: its authorisation date is the time of the reading.
        leitor::CarregaProtocolo(proc.protNFe().infProt(), *FNota->Protocolo());
        const IXMLInfNFe inf = nfe.infNFe();
        FNota->SetChaveDeAcesso(inf.Id().mid(3, 44));

        const IXMLIde ide = inf.ide();
        leitor::CarregaIdentificacaoAnterior(ide, *FNota->Identificacao(), ide.dhEmi(), ide.dhSaiEnt());
        leitor::CarregaEmitente(inf.emit(), *FNota->Emitente());
        leitor::CarregaDestinatario(inf.dest(), *FNota, true);
        leitor::CarregaItensAnteriores<true>(inf.det(), *FNota);
        CarregaTotais(inf.total(), *FNota);
        CarregaTransporte(inf.transp(), *FNota->Frete());
        leitor::CarregaCobranca(inf.cobr().dup(), *FNota);
        CarregaInfAdic(inf.infAdic(), *FNota);
    } catch (const std::exception &) {
        // What was read stays in the note; the caller learns that it is incomplete.
        FErroXML = QStringLiteral("Erro ao montar Nota");
    }
}

} // namespace ombrexa
