/* block
comment */ DELETE FROM ARFOLYAM -- line comment
WHERE DAT = '2026.01.05' AND BANK = 'M''NB' AND "Quoted" = :P