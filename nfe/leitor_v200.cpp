// The reader of layout 2.00 of TNFeSerializer, which also reads layout 1.10 and every text that names neither 3.10
// nor 4.00: the reading frame and its group readers.

#include "nfe/layout200/procnfe_v200.h"
#include "nfe/leitor_comum.h"
#include "nfe/nfe_serializer.h"
#include "nfe/nota_fiscal_eletronica.h"
#include "nfe/opcoes_impressao.h"
#include "platform/core/exception.h"
#include "util/texto.h"

namespace ombrexa {

using namespace procNFe_v200;

namespace {

const QString kInicioCDATA = QStringLiteral("<![CDATA[");
const QString kFimCDATA = QStringLiteral("]]>");

// A CDATA section, markers removed and its markup characters escaped: its text reads as it stands, a "&#0;" or
// "&nbsp;" in it included, which out of a section would make the document unreadable.
QString SemCDATA(QString trecho)
{
    trecho.remove(kInicioCDATA, Qt::CaseInsensitive);
    trecho.remove(kFimCDATA, Qt::CaseInsensitive);
    trecho.replace(u'&', QStringLiteral("&amp;"));
    trecho.replace(u'<', QStringLiteral("&lt;"));
    trecho.replace(u'>', QStringLiteral("&gt;"));
    return trecho;
}

// Every CDATA section becomes plain element text, in one pass from left to right: each section runs from its
// "<![CDATA[" to the next "]]>". A section without its end, or an end before the next section, is not XML: the text
// is refused (EConvertError) instead of being searched again and again.
QString TextoSemCDATA(const QString &texto)
{
    qsizetype inicio = texto.indexOf(kInicioCDATA);
    if (inicio < 0)
        return texto;
    QString resultado;
    resultado.reserve(texto.size() + texto.size() / 8);
    qsizetype pos = 0;
    for (; inicio >= 0; inicio = texto.indexOf(kInicioCDATA, pos)) {
        const qsizetype fim = texto.indexOf(kFimCDATA, pos);
        if (fim < inicio)
            throw EConvertError(QStringLiteral("Seção CDATA sem fim no XML"));
        resultado += QStringView(texto).mid(pos, inicio - pos);
        resultado += SemCDATA(texto.mid(inicio, fim + kFimCDATA.size() - inicio));
        pos = fim + kFimCDATA.size();
    }
    resultado += QStringView(texto).mid(pos);
    return resultado;
}

QString TextoNormalizado(const QString &xml)
{
    return leitor::TextoSemRecuo(TextoSemCDATA(xml));
}

// In this layout infAdic holds one obsCont and one obsFisco: the obsCont carries the print options (whatever its
// field name), and without the "OBSTAV" note the total discount is printed; the obsFisco is the DPEC register.
void CarregaInfAdic(const IXMLInfAdic &inf, TNotaFiscalEletronica &nota)
{
    nota.SetinfAdFisco(inf.infAdFisco());
    nota.SetinfCpl(inf.infCpl());
    ReiniciaOpcoesImpressao(nota);
    const IXMLObsCont obsCont = inf.obsCont();
    if (obsCont.xCampo() != u"OBSTAV")
        nota.SetImpTotDesc(true);
    nota.SetRegDpec(inf.obsFisco().xTexto());
    AplicaOpcoesImpressao(nota, obsCont.xTexto());
}

} // namespace

void TNFeSerializer::XMLToNotaV200(const QString &Xml)
{
    FNota->SetVersao(TVersao::tv200);
    try {
        const QString texto = TextoNormalizado(Xml);
        const bool processado = texto.contains(u"<nfeProc");
        const QString elemento = ExtraiTagXML(texto, processado ? QStringLiteral("nfeProc") : QStringLiteral("NFe"), true);
        const IXMLDocument documento = leitor::DocumentoCarregado(elemento);
        IXMLTNFe nfe;
        if (processado) {
            const IXMLTNfeProc proc = GetNfeProc(documento);
            nfe = proc.NFe();
            leitor::CarregaProtocolo(proc.protNFe().infProt(), *FNota->Protocolo());
        } else {
            nfe = GetNFe(documento);
        }
        const IXMLInfNFe inf = nfe.infNFe();
        FNota->SetChaveDeAcesso(leitor::ChaveDoId(inf.Id()));

        const IXMLIde ide = inf.ide();
        leitor::CarregaIdentificacaoAnterior(ide, *FNota->Identificacao(), ide.dEmi(), ide.dSaiEnt());
        leitor::CarregaEmitente(inf.emit(), *FNota->Emitente());
        leitor::CarregaDestinatario(inf.dest(), *FNota, false);
        leitor::CarregaItensAnteriores<false>(inf.det(), *FNota);
        leitor::CarregaTotais<200>(inf.total(), *FNota);
        const IXMLTransp transp = inf.transp();
        FNota->Frete()->SetmodFrete(leitor::ModalidadeFrete(transp.modFrete()));
        leitor::CarregaTransporte(transp, *FNota->Frete());
        leitor::CarregaCobranca(inf.cobr().dup(), *FNota);
        CarregaInfAdic(inf.infAdic(), *FNota);
    } catch (const std::exception &) {
        // What was read stays in the note; the caller learns that it is incomplete.
        FErroXML = QStringLiteral("Erro ao montar Nota");
    }
}

} // namespace ombrexa
