#pragma once

#include <QByteArray>
#include <QString>

namespace ombrexa {

// Enveloped XML signature of the tax authority's profile: inclusive C14N, RSA-SHA1, SHA-1 digest, the reference
// "#Id" with the enveloped-signature and C14N transforms, and the signer's own certificate alone in X509Data (never
// the chain the A1 file may carry); the Signature element follows the signed element inside its parent. Every element of that local name is signed; the output
// has no XML declaration and no line break inside the signature. Raises Exception (Portuguese) when the text is
// not well-formed, no such element with an Id is there, or the key cannot sign.
QByteArray AssinaXml(const QByteArray &xml, const QString &elemento, const QByteArray &pkcs12, const QString &senha);

// Checks every Signature of the document against the key of its own X509Data (the chain of that certificate is
// not judged here). ignoraIndentacao drops blank text between elements before checking. An empty result means
// every signature holds; otherwise the reason. A document without a signature fails.
QString VerificaAssinaturaXml(const QByteArray &xml, bool ignoraIndentacao = false);

// Validates a document against one of the NF-e 4.00 request schemas shipped with the program
// ("consStatServ_v4.00.xsd", "consSitNFe_v4.00.xsd", "inutNFe_v4.00.xsd"). Empty when valid, else the first
// errors with their lines.
QString ValidaEsquemaNfe(const QByteArray &xml, const QString &esquema);

} // namespace ombrexa
