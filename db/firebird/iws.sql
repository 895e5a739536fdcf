-- Integration queue with the outside ERP (IWS_): commands this system writes and the ERP handles, and the ERP's
-- replies. The ERP sets STATUS when it has handled a command; this system never updates or deletes these rows.

CREATE TABLE IWS_COMANDO (
  ID INTEGER NOT NULL,
  PROCESSO VARCHAR(20),
  COMPLEMENTO_SQL VARCHAR(500),
  STATUS VARCHAR(10),
  CONSTRAINT PK_IWS_COMANDO PRIMARY KEY (ID)
);

-- ID_REGISTRO 'LC' + customer code for a credit-limit reply: MESSAGE_V1 limit, V2 used, V3 available (decimal
-- texts), V4 the customer's SAP code, "@" and a one-character flag.
CREATE TABLE IWS_SAP_RETORNO (
  ID_REGISTRO VARCHAR(30) NOT NULL,
  MESSAGE_V1 VARCHAR(50),
  MESSAGE_V2 VARCHAR(50),
  MESSAGE_V3 VARCHAR(50),
  MESSAGE_V4 VARCHAR(50),
  CONSTRAINT PK_IWS_SAP_RETORNO PRIMARY KEY (ID_REGISTRO)
);
