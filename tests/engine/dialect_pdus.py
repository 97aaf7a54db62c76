# What python-gammu, an independent SMS codec, reads from PDUs (with the
# SMS-centre part of the PDU mode).
#
#   dialect_pdus.py INPUT
#
# INPUT: one PDU in hex a line. Output, one line each, tab separated, texts
# as UTF-8 hex ("-" for no text):
#   ok <type> <number> <text>      (type: Deliver, Submit, Status_Report)
#   ERR <why>
# "NOGAMMU" alone when the module cannot be loaded.
import binascii
import sys

try:
    import gammu
except Exception:
    print("NOGAMMU")
    sys.exit(0)


def hexu(text):
    return binascii.hexlify(text.encode("utf-8")).decode().upper() if text else "-"


with open(sys.argv[1]) as f:
    for line in f:
        pdu = line.strip()
        if not pdu:
            continue
        try:
            d = gammu.DecodePDU(binascii.unhexlify(pdu))
            text = d["Text"] if isinstance(d["Text"], str) and d["Coding"] != "8bit" else ""
            if d["Type"] == "Status_Report":
                text = ""
            print("\t".join(["ok", d["Type"], hexu(d["Number"]), hexu(text)]))
        except Exception as e:
            print("ERR\t" + str(e).replace("\t", " ").replace("\n", " "))
