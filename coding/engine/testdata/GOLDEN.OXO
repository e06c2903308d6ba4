                                      - 1 -
                          MULTIPLE CAUSE OF DEATH DATA
                                 UC CONTROL TABLE
         ABC1234.OBX

        CERT_#   UC      CERT_#   UC      CERT_#   UC      CERT_#   UC 

        000001  A10      000002  Z99      000003  L15      000004  A50         
        000005  A31      000006  A60      000007  A50                          
