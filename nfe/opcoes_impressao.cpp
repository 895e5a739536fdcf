/*
 * Turns a text of print options into note properties: AplicaOpcoesImpressao splits it into
 * KEY=VALUE pieces, sets the matching property and records each recognised pair in ObsCont, while
 * ReiniciaOpcoesImpressao puts the display flags it covers back to their starting values.
 */
#include "nfe/opcoes_impressao.h"

#include "nfe/nota_fiscal_eletronica.h"
#include "util/texto.h"

namespace ombrexa {

void ReiniciaOpcoesImpressao(TNotaFiscalEletronica &nota)
{
    nota.SetImpPerDesc(false);
    nota.SetImpValDesc(false);
    nota.SetImpTotDesc(false);
    nota.SetImpDtHrSaida(false);
    nota.SetImpCRT(QStringLiteral("N"));
}

void AplicaOpcoesImpressao(TNotaFiscalEletronica &nota, const QString &texto)
{
    // There is one piece more than there are ";": "PDESC=S;IMPCRT=N" gives 2 pieces. A trailing
    // ";" adds an empty piece that matches no key.
    const int pares = ContaOcorrencias(texto, QStringLiteral(";")) + 1;
    for (int k = 1; k <= pares; ++k) {
        const QString par = ExtraiCampo(texto, k, u';');
        const QString chave = ExtraiCampo(par, 1, u'=');
        const QString valor = ExtraiCampo(par, 2, u'=');
        // Only an exact "S" means yes; "s", "SIM" or a missing value all give false.
        const bool sim = valor == u"S";
        if (chave == u"PDESC")
            nota.SetImpPerDesc(sim);
        else if (chave == u"VDESC")
            nota.SetImpValDesc(sim);
        else if (chave == u"TDESC")
            nota.SetImpTotDesc(sim);
        else if (chave == u"VTRANSP")
            nota.SetTranspBranco(valor);
        else if (chave == u"SEMIPI")
            nota.SetNaoImpIPIItem(sim);
        else if (chave == u"IDHSAIDA")
            nota.SetImpDtHrSaida(sim);
        else if (chave == u"IMPCRT")
            nota.SetImpCRT(valor);
        else
            continue;
        // Reached only for recognised keys. A key given twice is applied twice, so the later value
        // wins, and it is recorded twice.
        TObsCont *obs = nota.ObsCont()->Add();
        obs->SetxCampo(chave);
        obs->SetxTexto(valor);
    }
}

} // namespace ombrexa
