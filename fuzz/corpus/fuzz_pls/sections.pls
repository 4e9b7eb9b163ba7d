[other]
File1=x
[playlist]
;c
File1 =no
File1=http://radio.example/
Title1=Radio  
[playlist]
File2=z
